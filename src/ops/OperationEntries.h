#pragma once
// The entries of the history built from what an operation did: one helper per kind of
// snapshot, and one for the outcome, so that no caller repeats how a failure, a cancel or a
// part-way download becomes an entry.

#include <exception>
#include <functional>
#include <vector>

#include "device/DeviceRecord.h"
#include "ops/DiagnosticOps.h"
#include "ops/OperationRecorder.h"

// An entry for `kind` that ended with `error` (nothing: it succeeded), stamped with now (UTC),
// the login name, this computer's name and the program's version; its result and summary are
// the English of OutcomeOf(error, somethingDone) (Outcome.h):
// - Succeeded: Succeeded with `summary`;
// - Cancelled: PartlyDone, the cancel's message as summary and part-way report;
// - Failed: Failed with the message;
// - PartWay (a download that wrote some parts, a card write that confirmed some cards):
//   PartlyDone with the message, the failure's detail as the part-way report.
OperationEntry EntryFromOutcome(OperationKind kind, const std::exception_ptr& error,
                                const QString& summary = {}, bool somethingDone = false);

// How one run of an operation becomes an entry: the window's station commands and kv450ctl's
// bus commands describe their runs with it.
struct RecordedRun {
    OperationKind kind = OperationKind::Upload;
    // Adds what the run left behind (snapshot, readings, the summary of a success, the station
    // when it knows it), whether it ended well or not.
    std::function<void(OperationEntry&)> describe;
    // Whether the run had done part of its work when it failed (a download that wrote parts).
    std::function<bool()> somethingDone;
    // A failure the run reported itself (kv450ctl: turned into its exit code; the window: shown
    // in its own box before the command was abandoned); null: none.
    const std::exception_ptr* handledFailure = nullptr;
};

// The entry of `run`, which ended with `error` (nothing: it succeeded): EntryFromOutcome with
// the run's part-way state, then what the run describes.
OperationEntry EntryOfRun(const RecordedRun& run, const std::exception_ptr& error);

// The identity a record holds (after an upload or an information read).
StationIdentity IdentityOf(const DeviceRecord& device);

// The record as the entry's snapshot (the device file's bytes) and, where it knows them, the
// station's identity.
void AttachDeviceSnapshot(OperationEntry& entry, const DeviceRecord& device);
// A card list with its master cards as the entry's snapshot (the card file's bytes).
void AttachCardSnapshot(OperationEntry& entry, const CardList& cards, const QString& masterAdd,
                        const QString& masterDel);
// The rows of an online check or diagnose as the entry's monitor readings (voltages only where
// measured).
void AttachMonitorRows(OperationEntry& entry, const std::vector<MonitorCheckRow>& rows);

// The summary of a check of user codes `from` to `to` that found `rows`:
// "user codes 1-32: 30 online, 1 offline, 1 error".
QString MonitorCheckSummary(int from, int to, const std::vector<MonitorCheckRow>& rows);

// The name the user is logged in as (empty when the system does not say).
QString LoginName();
