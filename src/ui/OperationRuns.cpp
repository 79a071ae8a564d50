/*
 * Builds RecordedRun values whose describe callback fills in the operation entry after the run
 * ends, attaching a snapshot and setting a summary only on success.
 */
#include "ui/OperationRuns.h"

#include "device/DeviceRecord.h"

RecordedRun DeviceRun(OperationKind kind, const DeviceRecord& device, const QString& summary) {
    RecordedRun run;
    run.kind = kind;
    // The record is captured by reference, so it must outlive the run; the summary is copied.
    run.describe = [&device, summary](OperationEntry& entry) {
        AttachDeviceSnapshot(entry, device);
        if (entry.result == OperationResult::Succeeded)
            entry.summary = summary;
    };
    return run;
}

RecordedRun CardListRun(OperationKind kind, const std::optional<DeviceCards>& read) {
    RecordedRun run;
    run.kind = kind;
    run.describe = [&read](OperationEntry& entry) {
        // Nothing was read, so the entry gets neither a snapshot nor a summary.
        if (!read)
            return;
        AttachCardSnapshot(entry, read->cards, read->mCardAdd, read->mCardDel);
        if (entry.result == OperationResult::Succeeded)
            entry.summary = (entry.operation == OperationKind::CardsBackup
                                 ? QStringLiteral("%1 cards saved to a card file")
                                 : QStringLiteral("%1 cards read"))
                                .arg(read->cards.size());
    };
    return run;
}

RecordedRun CardChangeRun(OperationKind kind, std::function<QString()> summary,
                          const std::exception_ptr* handledFailure, const CardList* written) {
    RecordedRun run;
    run.kind = kind;
    // The summary is asked for only after a success, so it can read what the command ended with.
    run.describe = [summary = std::move(summary), written](OperationEntry& entry) {
        if (entry.result != OperationResult::Succeeded)
            return;
        entry.summary = summary();
        if (written)
            AttachCardSnapshot(entry, *written, {}, {});
    };
    run.handledFailure = handledFailure;
    return run;
}

RecordedRun MonitorCheckRun(MonitorCheckKind kind, const std::vector<MonitorCheckRow>& rows,
                            int start, int end) {
    RecordedRun run;
    // Any kind other than OnlineCheck is recorded as Diagnose.
    run.kind = kind == MonitorCheckKind::OnlineCheck ? OperationKind::OnlineCheck
                                                     : OperationKind::Diagnose;
    run.describe = [&rows, start, end](OperationEntry& entry) {
        // Rows are attached whatever the result, so a check that stopped early keeps the rows it
        // reached.
        AttachMonitorRows(entry, rows);
        if (entry.result == OperationResult::Succeeded)
            entry.summary = MonitorCheckSummary(start, end, rows);
    };
    // The run counts as having done something once any row was reached.
    run.somethingDone = [&rows] { return !rows.empty(); };
    return run;
}
