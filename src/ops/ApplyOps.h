#pragma once
// Compare, apply only what differs, verify: the safe write of a workspace record to the door
// station, shared by the window's dialog and kv450ctl apply.
//
//   auto station = ReadStationRecord(run, progress);      // the upload's sequence, no writes
//   ApplyPlan plan(*station, workspace);                   // ApplyPlan.h: the differences, the
//                                                          // choices, the frames
//   ... show plan.Lines(), ask when plan.NeedsConfirmation() ...
//   ApplyResult result = ExecuteApply(run, plan, workspace, progress);
//
// ExecuteApply refuses texts the station cannot hold before anything is written
// (ApplyChecks.h), takes the station's values chosen Take into the workspace, writes the frames
// of the plan with the download functions (DownloadOps.h) under one DownloadLedger, and reads
// back what it wrote: 0x31 for the parameters, 0x36 for the tags and the map, 0x34 and 0x36 for
// the entries. A station that acknowledged a frame but holds something else is a verification
// failure naming the part, the key and both values; a link lost part-way is an OpFailure
// ("APP_DownloadFail") whose detail says what was written, what is not confirmed and what was
// not written (DownloadLedger.h).

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "device/RecordCompare.h"
#include "ops/ApplyPlan.h"
#include "ops/CommandRunner.h"
#include "ops/DownloadLedger.h"
#include "ops/OpProgress.h"

class DeviceRecord;

// Reads everything the station holds about its configuration into a new record with the
// upload's sequence (UploadAll): the workspace record is not touched and the progress hears of
// no stored part. Throws OpFailure as UploadAll does, before anything could be written.
std::unique_ptr<DeviceRecord> ReadStationRecord(const CommandRunner& run, OpProgress& progress);

struct ApplyResult {
    std::vector<DownloadPart> written;  // the frames the station acknowledged, in order
    bool updateAllSent = false;         // 0x38 went out
    // The differences chosen Write that the read-back found on the station.
    RecordDifferences verified;
    // What the read-back found instead of what was written: stationValue is what the station
    // holds, workspaceValue what was written (VerifyFailureText).
    RecordDifferences failed;
    // The differences whose station value went into the workspace.
    RecordDifferences taken;

    bool Verified() const { return failed.empty(); }
};

// "Flat 05: the station holds '0102 Baker' after writing '0102 Brown'", "Unlock Timing: the
// station holds 5 after writing 8".
// `texts` is where the words come from (EnglishLang for kv450ctl --json).
QString VerifyFailureText(const RecordDifference& failure, LangSource texts = Lang);

// Runs the plan (see above). `workspace` is the record the plan was built on; it changes only
// for the differences chosen Take. Throws a Failure for a text the station cannot hold or a
// parameter outside its range (nothing written, nothing taken), and OpFailure when an exchange
// fails (the ledger's part-way detail once anything was planned).
ApplyResult ExecuteApply(const CommandRunner& run, const ApplyPlan& plan, DeviceRecord& workspace,
                         OpProgress& progress);

// The result for a person, one line each in the texts of `texts`: what was written and
// verified, each failure, what was taken.
QStringList ApplyResultLines(const ApplyResult& result, LangSource texts = Lang);
