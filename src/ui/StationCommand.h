#pragma once
// The one way a page button talks to the door station, for every page and dialog:
//
// - the link check: a control that needs a station is disabled while none is linked and says
//   why in its tool tip (EnableForStation); a command started all the same (a timer, a race)
//   ends with APP_DeviceOnlineError in an error box before anything else happens;
// - the exchanges as one page operation (PageOperation): input held off, hourglass cursor,
//   and on every way out the progress bar hidden, the tip cleared, the Cancel button gone;
// - the one failure path (RunCommand): a Failure ends the command with its error box, a
//   cancelled operation (OpCancelled) with an information box saying what was done; success
//   ends with the success text when the command gives one;
// - Cancel for long operations: the Cancel button beside the progress bar while the operation
//   runs; the operation asks its progress between exchanges and stops after the current one;
// - the history: a command that says how its run is recorded (StationCommand::record,
//   OperationRuns.h) is recorded when its operation ends, whichever way, through the
//   context's Recorder. Recording never changes the command's outcome.

#include "ui/Abort.h"
#include "ui/BusyGuard.h"
#include "ui/PageContext.h"

#include "ops/OperationEntries.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Scope of one page operation: input and scan timers held off, hourglass cursor, the Cancel
// button offered when asked for; on every way out the Cancel button taken away, the progress
// bar hidden and the tip cleared.
class PageOperation {
public:
    enum class Cancel { NotOffered, Offered };

    explicit PageOperation(PageContext& context, Cancel cancel = Cancel::NotOffered);
    ~PageOperation();
    PageOperation(const PageOperation&) = delete;
    PageOperation& operator=(const PageOperation&) = delete;

private:
    PageContext& m_context;
    Cancel m_cancel;
    BusyGuard m_busy;
    WaitCursor m_cursor;
};

// What one station command does, step by step. The steps share the caller's locals (a file
// name, a list read): the command runs before RunStationCommand returns.
struct StationCommand {
    // Checks, questions and dialogs before the exchanges. May end the command: with its own
    // message (ShowErrorAndAbort, a Failure) or without one (SilentAbort).
    std::function<void()> prepare{};
    // The exchanges, as one page operation.
    std::function<void()> operation{};
    // After the operation succeeded, outside it: what shows its result (a view, a report).
    std::function<void()> finish{};
    // The information box at the very end; none when null.
    const char* successKey = nullptr;
    // A long operation that offers Cancel while it runs (it stops by throwing OpCancelled).
    bool cancellable = false;
    // Off only for what must work without a station (stopping a trace: its switch is local).
    bool needsLink = true;
    // How the operation's run is recorded in the history; not recorded when empty. A run
    // abandoned silently from within the operation (SilentAbort) is not recorded; one abandoned
    // with a box is recorded with its handledFailure when it names one.
    std::optional<RecordedRun> record{};
};

// Runs the command: the link check, prepare, operation (one page operation), finish, the
// success box. Returns whether it ran to its end; a failure or cancel has been shown.
bool RunStationCommand(PageContext& context, const StationCommand& command);

// Records the run that ended with `error` (nothing: it succeeded) through the context's
// recorder; the station is the linked one when the run does not name it.
void RecordStationRun(PageContext& context, const RecordedRun& run, std::exception_ptr error);

// A control that talks to the door station: enabled while one is linked and `otherReason` is
// empty; otherwise disabled with the reason in its tool tip, the missing station first.
void EnableForStation(QWidget* control, bool linked, const QString& otherReason = {});
