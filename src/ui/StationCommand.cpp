/*
 * Runs a page's station command through fixed steps inside RunCommand's failure handling: the link
 * check, prepare, the operation inside a PageOperation scope, finish, and the success box.
 * PageOperation offers Cancel when it is constructed. Its destructor takes Cancel away and
 * finishes the progress bar, so leaving by exception also cleans up. RunRecorded and
 * RecordStationRun write the run to the context's recorder however the operation ends. They fill
 * in the linked station when the run names none.
 */
#include "ui/StationCommand.h"

#include "lang/LanguageTexts.h"
#include "ui/EnabledWithReason.h"

PageOperation::PageOperation(PageContext& context, Cancel cancel)
    : m_context(context), m_cancel(cancel) {
    if (m_cancel == Cancel::Offered)
        m_context.OfferCancel(true);
}

// This runs on every way out of the operation, including an exception, because RunStationCommand
// holds the PageOperation as a local.
PageOperation::~PageOperation() {
    if (m_cancel == Cancel::Offered)
        m_context.OfferCancel(false);
    m_context.FinishProgress();
}

namespace {

// The command's operation, recorded however it ends.
void RunRecorded(PageContext& context, const StationCommand& command) {
    if (!command.record) {
        command.operation();
        return;
    }
    const RecordedRun& run = *command.record;
    try {
        command.operation();
    } catch (const OperationAborted&) {
        // Abandoned after its own box: the failure it showed, if it names one.
        if (run.handledFailure && *run.handledFailure)
            RecordStationRun(context, run, *run.handledFailure);
        throw;
    } catch (...) {
        RecordStationRun(context, run, std::current_exception());
        throw;
    }
    // Ended without an exception, but it may have found its own failure (a write the station
    // did not keep): recorded as that failure.
    RecordStationRun(context, run,
                     run.handledFailure && *run.handledFailure ? *run.handledFailure
                                                               : std::exception_ptr());
}

}  // namespace

void RecordStationRun(PageContext& context, const RecordedRun& run, std::exception_ptr error) {
    OperationEntry entry = EntryOfRun(run, error);
    // The linked station's serial and model are used only when the run has no serial. Its names
    // are used only when the run has neither name, so a run that named its project keeps it.
    if (entry.station.serial.isEmpty()) {
        const StationIdentity linked = context.LinkedStation();
        entry.station.serial = linked.serial;
        entry.station.model = linked.model;
        if (entry.station.projectName.isEmpty() && entry.station.deviceName.isEmpty()) {
            entry.station.projectName = linked.projectName;
            entry.station.deviceName = linked.deviceName;
        }
    }
    context.Recorder().Record(entry);
}

bool RunStationCommand(PageContext& context, const StationCommand& command) {
    return RunCommand([&] {
        if (command.needsLink && !context.DeviceLinked())
            ShowErrorAndAbort(Lang("APP_DeviceOnlineError"));
        if (command.prepare)
            command.prepare();
        // The PageOperation ends at the close of this block, before finish and the success box.
        // Those two therefore run with the progress bar hidden and Cancel gone.
        if (command.operation) {
            const PageOperation operation(context, command.cancellable
                                                       ? PageOperation::Cancel::Offered
                                                       : PageOperation::Cancel::NotOffered);
            RunRecorded(context, command);
        }
        if (command.finish)
            command.finish();
        if (command.successKey)
            ShowInfoBox(Lang(command.successKey));
    });
}

void EnableForStation(QWidget* control, bool linked, const QString& otherReason) {
    // A missing station takes precedence over otherReason, and an empty reason enables the
    // control.
    const QString reason = linked ? otherReason : NoStationReason();
    SetEnabledWithReason(control, reason.isEmpty(), reason);
}
