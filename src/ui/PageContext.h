#pragma once
// What a workspace page may reach of the workspace around it. The frame
// (WorkspaceFrame) implements it and hands it to every page; a page never
// talks to the main window or the communication thread directly.
//
// A button that talks to the door station goes through RunStationCommand
// below (the link check, one page operation, the failure box, the success box).

#include "Abort.h"
#include "BusyGuard.h"
#include "CommandRunner.h"
#include "OpProgress.h"

#include <QString>
#include <functional>

class QWidget;
class DeviceRecord;
class BusLink;

class PageContext {
public:
    virtual ~PageContext() = default;

    // The one device record of the workspace.
    virtual DeviceRecord& Device() = 0;
    // A door station of the right model is linked (the main window's DeviceLinked).
    virtual bool DeviceLinked() const = 0;
    // The bus link (trace and station-polling switches, the trace buffer).
    virtual BusLink& Link() const = 0;
    // The blocking exchange of one packed request (ExecuteCommand).
    virtual CommandRunner Runner() const = 0;

    // Marks the workspace as holding unsaved edits.
    virtual void SetDataChanged() = 0;
    virtual bool DataChanged() const = 0;

    // The bottom bar: progress bar and tip label. StepProgress: a negative n
    // advances by one, otherwise sets the position; shows the bar, repaints,
    // discards pending input.
    virtual void SetProgressMax(int maximum) = 0;
    virtual void StepProgress(int n) = 0;
    virtual void SetTipText(const QString& text) = 0;
    // Hides the progress bar and clears the tip label.
    virtual void FinishProgress() = 0;
    // The same bottom bar as an OpProgress for the ops functions; Stored()
    // refreshes the pages that show the stored part.
    virtual OpProgress& Progress() = 0;

    // The display text of a model / hardware / software version string
    // ("CusLabel.ini" mapping; unchanged when not mapped).
    virtual QString GetCusLabel(const QString& reported) const = 0;

    // Panel string for which the button positions were last assigned
    // (m_savePanelStr of the frame).
    virtual QString SavePanelStr() const = 0;
    virtual void SetSavePanelStr(const QString& panelStr) = 0;

    // Owner window of file dialogs.
    virtual QWidget* DialogOwner() const = 0;

    // Copies what every page holds into the record (before printing). A context without
    // pages has nothing to copy.
    virtual void StoreToDevice() {}
};

// Scope of one page operation: input and scan timers held off, hourglass
// cursor, and on every way out the progress bar hidden and the tip cleared.
class PageOperation {
public:
    explicit PageOperation(PageContext& context) : m_context(context) {}
    ~PageOperation() { m_context.FinishProgress(); }
    PageOperation(const PageOperation&) = delete;
    PageOperation& operator=(const PageOperation&) = delete;

private:
    PageContext& m_context;
    BusyGuard m_busy;
    WaitCursor m_cursor;
};

// The handler of a button that talks to the door station, as one command:
// nothing happens without a linked station; `prepare`, when given, runs next
// (checks that may abort with their own message); then `operation` runs as one
// page operation, and a Failure it throws ends the command with its error box
// (RunCommand); success ends with the text of `successKey`. Returns whether the
// command ran to its end.
bool RunStationCommand(PageContext& context, const char* successKey,
                       const std::function<void()>& operation,
                       const std::function<void()>& prepare = {});
