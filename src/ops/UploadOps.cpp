/*
 * Reads each part of a door station into a DeviceRecord in a fixed order: device property, access
 * information, the project and device name tags, the button map frame, the name-entry index and
 * each present entry. Name entries are held until the map has been read, then
 * StoreButtonMapAndNames merges them into one name list. UploadAll wraps the runner with
 * RidingOutLinkLoss and, when the link is lost, rethrows with a detail naming the parts already
 * stored in the record.
 */
#include "ops/UploadOps.h"

#include <QStringList>

#include <array>
#include <memory>
#include <vector>

#include "codepage/BusCodePage.h"
#include "device/ButtonLayout.h"
#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "link/InfoCommands.h"
#include "ops/DeviceInfoOps.h"
#include "ops/LinkLoss.h"
#include "ops/OpExchange.h"
#include "station/UserCode.h"

using ops_detail::AskOrFail;

namespace {

constexpr int kReadTimeOutMs = 2000;
constexpr quint8 kTagAddress = Request36ReadNameFrame::kNoAddr;  // every frame but a name entry
constexpr char kFailKey[] = "APP_UploadFail";

// One name-frame read: the frame type character selects what is read, and the address is kNoAddr
// except for a name entry.
std::unique_ptr<Reply36NameFrame> ReadFrame(const CommandRunner& run, char frameType,
                                            quint8 address) {
    Request36ReadNameFrame request;
    request.SetFrameType(frameType);
    request.SetNameListAddr(address);
    return AskOrFail<Reply36NameFrame>(run, request, kReadTimeOutMs, kFailKey);
}

// Character n (1-based) of the map string; a map shorter than 34 bytes counts as "no button"
// for the missing characters.
char MapChar(const QByteArray& map, int n) {
    // Past the end of the map a byte reads as 0xFF, the same as an unused position.
    return n <= map.size() ? map.at(n - 1) : static_cast<char>(0xFF);
}

void Advance(OpProgress& progress) {
    progress.Progress(-1);
}

}  // namespace

NameEntryText SplitNameEntryText(const QString& text) {
    // The first character is skipped whatever it is: "[12A]Smith" gives room "12A" and name
    // "Smith", and "]Bob" gives an empty room and name "Bob".
    const qsizetype close = text.indexOf(u']');
    // Without "]" the whole text is the name.
    if (close < 0)
        return {QString(), text};
    // Characters 2 to p-1 (1-based) are the room number, everything after p is the name.
    return {text.mid(1, close > 0 ? close - 1 : 0), text.mid(close + 1)};
}

int MapBytePosition(char byte) {
    const int value = static_cast<quint8>(byte);
    // 0xFF and bytes below '0' give -1; others count up from '0', so '5' gives 5 and 'A' (0x41)
    // gives 17.
    if (value == 0xFF || value < 0x30)
        return -1;
    return value - 0x30;
}

namespace {

// The parts one after the other; each part stored is named in `kept` (its language key).
void UploadParts(const CommandRunner& run, DeviceRecord& device, OpProgress& progress,
                 std::vector<const char*>& kept) {
    // Every part, and every user code whether or not it has an entry, advances the progress, so
    // the number of steps doesn't depend on what the station holds.
    progress.SetMaximum(kUploadSteps);
    progress.Progress(0);

    // Device property: identification, voltages, parameters.
    progress.Step(Lang("APP_UploadingDevProperty"));
    UploadDevProperty(run, device);
    // The serial just read is kept as the upload serial right after the property is stored.
    device.SetUploadSerial(device.Serial());
    progress.Stored(UploadPart::DeviceProperty);
    // A part's key goes into kept only after the part is stored, so a lost link reports exactly
    // the parts already in the record.
    kept.push_back("APP_PartDeviceProperties");
    Advance(progress);

    // Access information: no tip text of its own.
    ReadAccessInfo(run, device);
    progress.Stored(UploadPart::AccessInfo);
    kept.push_back("APP_PartAccessInformation");
    Advance(progress);

    progress.Step(Lang("APP_UploadingProjectName"));
    device.SetProjectName(ReadProjectNameTag(run));
    // Each tag marks the record changed as soon as it is stored.
    device.SetDataChanged(true);
    progress.Stored(UploadPart::ProjectName);
    kept.push_back("APP_PartProjectName");
    Advance(progress);

    progress.Step(Lang("APP_UploadingDeviceName"));
    device.SetDeviceName(ReadDeviceNameTag(run));
    device.SetDataChanged(true);
    progress.Stored(UploadPart::DeviceName);
    kept.push_back("APP_PartDeviceName");
    Advance(progress);

    // Button map and name list.
    progress.Step(Lang("APP_UploadingBtnMap"));
    // The map and the entries are only held here; the record's name list changes in one step after
    // every entry has been read.
    const ButtonMapFrame mapFrame = ReadButtonMapFrame(run);
    Advance(progress);

    const NamePresence presence = ReadNamePresence(run);
    Advance(progress);

    EntriesRead read;  // by user code
    for (int n = 1; n <= kUserCodes; ++n) {
        if (presence[n]) {
            // Only user codes the index marks present are read; the others stay null in read.
            progress.Step(LangNumber("APP_UploadingNameList", n));
            read[n] = ReadNameEntry(run, n);
        }
        Advance(progress);
    }

    StoreButtonMapAndNames(device, mapFrame, read);
    Advance(progress);

    progress.Stored(UploadPart::NameList);
    Advance(progress);
    device.SetDataChanged(true);
}

}  // namespace

QString ReadProjectNameTag(const CommandRunner& run) {
    return ReadFrame(run, '0', kTagAddress)->ProjectName();
}

QString ReadDeviceNameTag(const CommandRunner& run) {
    return ReadFrame(run, '1', kTagAddress)->DeviceName();
}

ButtonMapFrame ReadButtonMapFrame(const CommandRunner& run) {
    const auto reply = ReadFrame(run, '2', kTagAddress);
    return {AnsiToUnicodeStr(reply->MapType()), reply->MapStr()};
}

NamePresence ReadNamePresence(const CommandRunner& run) {
    Request34ReadNameIndex request;
    const auto reply = AskOrFail<Reply34NameIndex>(run, request, kReadTimeOutMs, kFailKey);
    // Index 0 stays false from the value-initialisation; user codes run from 1.
    NamePresence presence{};
    for (int n = 1; n <= kUserCodes; ++n)
        presence[n] = reply->HasNameEntry(n);
    return presence;
}

std::unique_ptr<NameEntry> ReadNameEntry(const CommandRunner& run, int userCode) {
    const NameEntryText parts =
        SplitNameEntryText(ReadFrame(run, '3', quint8(UserCodeOnBus(userCode)))->NameStr());
    auto item = std::make_unique<NameEntry>();
    item->SetAddress(userCode);
    item->SetRoomNo(parts.roomNo);
    item->SetOwnerName(parts.name);
    // Button index and position stay -1 until the map assigns them.
    item->SetBtnIndex(-1);
    item->SetBtnPos(-1);
    return item;
}

void StoreButtonMapAndNames(DeviceRecord& device, const ButtonMapFrame& frame, EntriesRead& read) {
    // The new name list, built from the map string under the uploaded panel string.
    const QByteArray& mapStr = frame.map;
    const PanelConfig panels = SplitPanelString(frame.panel);
    NameEntryList list;
    for (int n = 1; n <= kUserCodes; ++n) {
        const char c = MapChar(mapStr, n);
        // Each entry is moved out of read as its code is handled.
        std::unique_ptr<NameEntry> item = std::move(read[n]);
        // A used map byte gives the code a button: an entry without a name is created if none was
        // read, and its position and panel index come from the byte and the panel layout.
        if (static_cast<quint8>(c) != 0xFF) {
            if (!item) {
                item = std::make_unique<NameEntry>();
                item->SetAddress(n);
            }
            const int pos = MapBytePosition(c);
            item->SetBtnPos(pos);
            item->SetBtnIndex(panels.PosToIndex(pos));
        } else if (item) {
            item->SetBtnPos(-1);
            item->SetBtnIndex(-1);
        }
        if (item)
            list.push_back(std::move(item));
    }
    // Map characters 33 and 34 hold the cancel and GM button positions; a shorter map gives -1 for
    // both.
    device.SetCancelBtnPos(MapBytePosition(MapChar(mapStr, 33)));
    device.SetGMBtnPos(MapBytePosition(MapChar(mapStr, 34)));
    // The panel string becomes the name-list model before the new list replaces the old one.
    device.SetNameListModel(frame.panel);
    device.SetNameList(list);
}

void UploadAll(const CommandRunner& run, DeviceRecord& device, OpProgress& progress) {
    std::vector<const char*> kept;
    try {
        // Only LinkLost is caught; any other failure passes through unchanged.
        UploadParts(RidingOutLinkLoss(run, progress), device, progress, kept);
    } catch (const LinkLost&) {
        // The detail text is built in whatever language it is shown in: a space, then either the
        // nothing-read text or the read-and-kept text with the stored parts' names joined by
        // commas.
        throw LinkLost(FailureDetail::Of([&kept](LangSource texts) {
            if (kept.empty())
                return QLatin1Char(' ') + texts("APP_UploadNothingRead");
            QStringList parts;
            for (const char* key : kept)
                parts << texts(key);
            return QLatin1Char(' ') +
                   FormatLangText(texts("APP_UploadReadAndKept"), parts.join(QStringLiteral(", ")));
        }));
    }
}
