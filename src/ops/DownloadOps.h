#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

#include "ops/CommandRunner.h"
#include "ops/DownloadLedger.h"
#include "ops/OpProgress.h"

class DeviceRecord;
class NameEntry;

// Writing the record to the door station. Each exchange that fails throws
// OpFailure("APP_DownloadFail"), or LinkLost when the link went and did not come back
// (DownloadLedger::Send); nothing after it is sent. Every download comes in two forms:
// on its own (its own ledger), or as one piece of a longer download sharing a DownloadLedger
// planned with DownloadPlan, so that a failure says what the whole download has written.

// The progress maximum of a name-list download.
constexpr int kNameListDownloadSteps = 35;

// 0x30 with the record's nine parameters and parameter version "1" (2000 ms, no reply).
// A parameter outside the range the parameter page offers is refused before anything is sent,
// with a Failure naming each such parameter and its range (ParamRangeMessage).
void DownloadParameters(const CommandRunner& run, const DeviceRecord& device);
void DownloadParameters(const CommandRunner& run, const DeviceRecord& device,
                        DownloadLedger& ledger);

// 0x33 frame "0" with the project name, then frame "1" with the device name (2000 ms each,
// no reply), both in the bus code page.
void DownloadTags(const CommandRunner& run, const DeviceRecord& device);
void DownloadTags(const CommandRunner& run, const DeviceRecord& device, DownloadLedger& ledger);
// Each of the two frames on its own (the apply writes only the tag that differs).
void DownloadProjectName(const CommandRunner& run, const DeviceRecord& device,
                         DownloadLedger& ledger);
void DownloadDeviceName(const CommandRunner& run, const DeviceRecord& device,
                        DownloadLedger& ledger);

// 0x33 frame "2": the panel string and the 34-byte call-button map (5000 ms, no reply).
void DownloadButtonMap(const CommandRunner& run, const DeviceRecord& device);
void DownloadButtonMap(const CommandRunner& run, const DeviceRecord& device,
                       DownloadLedger& ledger);

// The text of a name-list entry on the bus: "[" room "]" name (the command converts it to the
// bus code page and cuts it to its first 20 bytes).
QString NameListEntryText(const QString& roomNo, const QString& name);

// Whether an entry is sent by the name-list download: it has a room number or a name (the
// upload reads back either alone, so neither is lost on the way back).
bool IsCompleteEntry(const NameEntry& item);

// 0x33 frame "3" for one entry: its address (32 sent as 0) and text (5000 ms, no reply).
void DownloadNameListEntry(const CommandRunner& run, const NameEntry& item);
void DownloadNameListEntry(const CommandRunner& run, const NameEntry& item,
                           DownloadLedger& ledger);

// The name-list entries the download leaves out, each with the reason (English, for
// kv450ctl's notes): a user code outside 1 to 32, a later entry for the same user code, an
// entry the station would not take.
struct SkippedNameEntry {
    int address;
    QString reason;
};
std::vector<SkippedNameEntry> SkippedNameListEntries(const DeviceRecord& device);

// 0x35 (clears the station's name list, 5000 ms), then DownloadNameListEntry for every entry
// with a room number or a name, in user-code order. One progress step after the clear and one per
// user code 1 to 32, sent or not.
void DownloadNameList(const CommandRunner& run, const DeviceRecord& device, OpProgress& progress);
void DownloadNameList(const CommandRunner& run, const DeviceRecord& device, OpProgress& progress,
                      DownloadLedger& ledger);

// 0x38 (500 ms, no reply): the station passes its name list on to all in-flat devices. The
// outcome is not examined.
void UpdateAllDevices(const CommandRunner& run);

// Asked once the name list is on the station, with the language key of the question
// (APP_ConfirmUpdateNameListToFD); true means yes.
using YesNoQuestion = std::function<bool(const QString& languageKey)>;

// The whole name-list download after the checks and after the caller stored its page into the
// record: progress maximum 35 and position 0, one step for that store, DownloadNameList,
// position 34, Done; then the update question and, on yes, UpdateAllDevices. Returns whether the
// update was sent. Success whatever the answer.
bool DownloadNameListAndUpdate(const CommandRunner& run, const DeviceRecord& device,
                               OpProgress& progress, const YesNoQuestion& askUpdate);
bool DownloadNameListAndUpdate(const CommandRunner& run, const DeviceRecord& device,
                               OpProgress& progress, const YesNoQuestion& askUpdate,
                               DownloadLedger& ledger);

// Which pieces a download writes; DownloadPlan lists their parts in the order they go out
// (the name list: its clearing, then every entry DownloadNameList sends).
struct DownloadPieces {
    bool params = false;
    bool tags = false;
    bool map = false;
    bool names = false;
};
std::vector<DownloadPart> DownloadPlan(const DeviceRecord& device, const DownloadPieces& pieces);
