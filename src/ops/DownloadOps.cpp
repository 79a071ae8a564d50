/*
 * Builds each download frame from the device record and sends it through a DownloadLedger, which
 * keeps every acknowledged part so that a failure can say what reached the station. Each download
 * has two overloads. The standalone one plans its own ledger with DownloadPlan and forwards to the
 * ledger overload, and longer downloads call that ledger overload directly with one shared ledger.
 * DownloadPlan and DownloadNameList walk the same user codes with the same IsCompleteEntry test,
 * so the planned parts match the frames sent, in the same order. Changing the selection in one
 * without the other makes the ledger's plan disagree with what goes out.
 */
#include "ops/DownloadOps.h"

#include <array>

#include "codepage/BusCodePage.h"
#include "device/DeviceRecord.h"
#include "device/ParamTable.h"
#include "device/RecordCompare.h"
#include "lang/LanguageTexts.h"
#include "link/InfoCommands.h"
#include "ops/OpExchange.h"
#include "ops/OpFailure.h"
#include "ops/RecordChecks.h"
#include "station/UserCode.h"

using ops_detail::Run;

namespace {

constexpr int kTagTimeOutMs = 2000;
constexpr int kListTimeOutMs = 5000;  // button map, name entries, clearing the name list
constexpr int kUpdateTimeOutMs = 500;

// The values the parameter page offers; anything else (a hand-edited or damaged device file)
// never reaches the door station. That is a fault of the data, not of the bus: the message says
// which values and what they may be, not "try again".
void CheckParameterRanges(const DeviceRecord& device) {
    const QStringList problems = ParamRangeProblems(device);
    if (!problems.isEmpty())
        throw OpFailure(QString(), ParamRangeMessage(problems));
}

}  // namespace

void DownloadParameters(const CommandRunner& run, const DeviceRecord& device) {
    DownloadLedger ledger(DownloadPlan(device, {.params = true}));
    DownloadParameters(run, device, ledger);
}

void DownloadParameters(const CommandRunner& run, const DeviceRecord& device,
                        DownloadLedger& ledger) {
    // The range check runs before any frame is built, so a bad value throws before anything
    // reaches the station and leaves the ledger's written parts as they were.
    CheckParameterRanges(device);
    Request30WriteParams request;
    request.SetParamVer('1');
    request.SetParams(device.Params());
    ledger.Send(run, request, kTagTimeOutMs, {DownloadPart::kParameters});
}

void DownloadTags(const CommandRunner& run, const DeviceRecord& device) {
    DownloadLedger ledger(DownloadPlan(device, {.tags = true}));
    DownloadTags(run, device, ledger);
}

void DownloadTags(const CommandRunner& run, const DeviceRecord& device, DownloadLedger& ledger) {
    // Project name first, then device name, the order DownloadPlan lists kProjectName and
    // kDeviceName in; when the first throws, the second is never sent.
    DownloadProjectName(run, device, ledger);
    DownloadDeviceName(run, device, ledger);
}

void DownloadProjectName(const CommandRunner& run, const DeviceRecord& device,
                         DownloadLedger& ledger) {
    Request33WriteNameFrame request;
    request.SetFrameType('0');
    request.SetProjectName(device.ProjectName());
    ledger.Send(run, request, kTagTimeOutMs, {DownloadPart::kProjectName});
}

void DownloadDeviceName(const CommandRunner& run, const DeviceRecord& device,
                        DownloadLedger& ledger) {
    Request33WriteNameFrame request;
    request.SetFrameType('1');
    request.SetDeviceName(device.DeviceName());
    ledger.Send(run, request, kTagTimeOutMs, {DownloadPart::kDeviceName});
}

void DownloadButtonMap(const CommandRunner& run, const DeviceRecord& device) {
    DownloadLedger ledger(DownloadPlan(device, {.map = true}));
    DownloadButtonMap(run, device, ledger);
}

void DownloadButtonMap(const CommandRunner& run, const DeviceRecord& device,
                       DownloadLedger& ledger) {
    Request33WriteNameFrame request;
    request.SetFrameType('2');
    // The panel string goes out as bus code page bytes, converted here rather than by the command.
    request.SetMapType(UnicodeToAnsiStr(device.NameListModel()));
    request.SetMapStr(device.GetNameListMapStr());
    ledger.Send(run, request, kListTimeOutMs, {DownloadPart::kButtonMap});
}

QString NameListEntryText(const QString& roomNo, const QString& name) {
    return QLatin1Char('[') + roomNo + QLatin1Char(']') + name;
}

bool IsCompleteEntry(const NameEntry& item) {
    // An entry with a room number only or a name only is read back by the upload; sending only
    // entries with both would lose it on the next download.
    return !item.RoomNo().isEmpty() || !item.OwnerName().isEmpty();
}

void DownloadNameListEntry(const CommandRunner& run, const NameEntry& item) {
    // A plan of just this one entry, so a failure of it carries no part-way detail.
    DownloadLedger ledger(std::vector<DownloadPart>{{DownloadPart::kNameEntry, item.Address()}});
    DownloadNameListEntry(run, item, ledger);
}

void DownloadNameListEntry(const CommandRunner& run, const NameEntry& item,
                           DownloadLedger& ledger) {
    Request33WriteNameFrame request;
    request.SetFrameType('3');
    // The bus gets UserCodeOnBus of the address, while the ledger part keeps item.Address()
    // itself, so a failure names the user code as the record holds it.
    request.SetNameListAddr(static_cast<quint8>(UserCodeOnBus(item.Address())));
    request.SetNameStr(NameListEntryText(item.RoomNo(), item.OwnerName()));
    ledger.Send(run, request, kListTimeOutMs, {DownloadPart::kNameEntry, item.Address()});
}

std::vector<SkippedNameEntry> SkippedNameListEntries(const DeviceRecord& device) {
    std::vector<SkippedNameEntry> skipped;
    const auto entries = NameEntriesByUserCode(device);
    for (const NameEntry* item : NameListItems(device)) {
        const int code = item->Address();
        // The range is tested first so that `entries` is only indexed with a user code from 1 to
        // 32.
        if (!IsUserCode(code)) {
            skipped.push_back({code, QStringLiteral("user code outside 1 to 32")});
        } else if (entries[code] != item) {
            skipped.push_back({code, QStringLiteral("a later entry has the same user code")});
        } else if (!IsCompleteEntry(*item)) {
            skipped.push_back({code, QStringLiteral("no room number and no name")});
        }
    }
    return skipped;
}

void DownloadNameList(const CommandRunner& run, const DeviceRecord& device, OpProgress& progress) {
    DownloadLedger ledger(DownloadPlan(device, {.names = true}));
    DownloadNameList(run, device, progress, ledger);
}

void DownloadNameList(const CommandRunner& run, const DeviceRecord& device, OpProgress& progress,
                      DownloadLedger& ledger) {
    {
        // The clear goes out before any entry, as the plan lists it; once it is acknowledged,
        // every entry not yet written is missing on the station.
        Request35StartNameList request;
        ledger.Send(run, request, kListTimeOutMs, {DownloadPart::kNameListClear});
    }
    progress.Progress(-1);
    const auto entries = NameEntriesByUserCode(device);
    // Each user code takes one progress step whether or not its entry is sent. With the step after
    // the clear, the count is always 33, whatever the list holds.
    for (int code = 1; code <= kUserCodes; ++code) {
        if (entries[code] != nullptr && IsCompleteEntry(*entries[code]))
            DownloadNameListEntry(run, *entries[code], ledger);
        progress.Progress(-1);
    }
}

void UpdateAllDevices(const CommandRunner& run) {
    Request38UpdateAllDevices request;
    // Sent with plain Run, outside any ledger, so it never appears among the written parts or in a
    // part-way detail.
    Run(run, request, kUpdateTimeOutMs, false);
}

bool DownloadNameListAndUpdate(const CommandRunner& run, const DeviceRecord& device,
                               OpProgress& progress, const YesNoQuestion& askUpdate) {
    DownloadLedger ledger(DownloadPlan(device, {.names = true}));
    return DownloadNameListAndUpdate(run, device, progress, askUpdate, ledger);
}

bool DownloadNameListAndUpdate(const CommandRunner& run, const DeviceRecord& device,
                               OpProgress& progress, const YesNoQuestion& askUpdate,
                               DownloadLedger& ledger) {
    progress.SetMaximum(kNameListDownloadSteps);
    progress.Progress(0);
    progress.Progress(-1);  // the caller's store of its page into the record
    DownloadNameList(run, device, progress, ledger);
    // From position 0, the store step gives 1, the clear step 2 and the 32 user codes 34, so this
    // sets the position the steps have already reached.
    progress.Progress(kNameListDownloadSteps - 1);
    progress.Done();
    // Without a question callback the answer counts as no: the download has still succeeded and
    // false is returned.
    if (!askUpdate || !askUpdate(QStringLiteral("APP_ConfirmUpdateNameListToFD")))
        return false;
    UpdateAllDevices(run);
    return true;
}

// Example: tags and names chosen, with complete entries at user codes 2 and 7, gives project name,
// device name, name list clear, name entry 2, name entry 7.
std::vector<DownloadPart> DownloadPlan(const DeviceRecord& device, const DownloadPieces& pieces) {
    std::vector<DownloadPart> parts;
    if (pieces.params)
        parts.push_back({DownloadPart::kParameters});
    if (pieces.tags) {
        parts.push_back({DownloadPart::kProjectName});
        parts.push_back({DownloadPart::kDeviceName});
    }
    if (pieces.map)
        parts.push_back({DownloadPart::kButtonMap});
    if (pieces.names) {
        parts.push_back({DownloadPart::kNameListClear});
        const auto entries = NameEntriesByUserCode(device);
        // The same loop and test as DownloadNameList, so every planned entry is one that is sent,
        // in the same order.
        for (int code = 1; code <= kUserCodes; ++code) {
            if (entries[code] != nullptr && IsCompleteEntry(*entries[code]))
                parts.push_back({DownloadPart::kNameEntry, code});
        }
    }
    return parts;
}
