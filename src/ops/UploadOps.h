#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>

#include "ops/CommandRunner.h"
#include "ops/OpProgress.h"
#include "station/UserCode.h"

class DeviceRecord;
class NameEntry;

// The number of progress steps of UploadAll.
constexpr int kUploadSteps = 40;

// Reads everything the door station holds about its configuration into the record, in this
// order: 0x31, 0xC0, 0x36 project name, 0x36 device name, 0x36 button map, 0x34, then 0x36 for
// every address the 0x34 reply marks. Progress: maximum 40, position 0, then one step per part
// (32 for the name-list addresses, read or not). Each stored part is reported through
// OpProgress::Stored. On a failure it throws OpFailure (APP_UploadFail, or
// APP_CommunicationFailure for the access read); what the earlier steps stored stays, the name
// list is replaced only once every entry has been read. A lost link is ridden out (LinkLoss.h);
// lost for good it is LinkLost, detail " Read and kept: device properties, ..." (" Nothing was
// read."). The progress is not hidden: callers do that (OpProgress::Done) when the operation
// ends either way. The record's UploadSerial becomes the serial number read.
void UploadAll(const CommandRunner& run, DeviceRecord& device, OpProgress& progress);

// The exchanges of UploadAll one by one, for a caller that reads back only some parts (the
// apply's verification). Each throws OpFailure(APP_UploadFail) as UploadAll does.
QString ReadProjectNameTag(const CommandRunner& run);  // 0x36 frame "0"
QString ReadDeviceNameTag(const CommandRunner& run);   // 0x36 frame "1"
// 0x36 frame "2": the panel string and the 34-byte call-button map.
struct ButtonMapFrame {
    QString panel;
    QByteArray map;
};
ButtonMapFrame ReadButtonMapFrame(const CommandRunner& run);
// 0x34: whether user code n (1 to 32) holds an entry, at index n.
using NamePresence = std::array<bool, kUserCodes + 1>;
NamePresence ReadNamePresence(const CommandRunner& run);
// 0x36 frame "3" for user code 1 to 32: the entry with its room number and name, no button.
std::unique_ptr<NameEntry> ReadNameEntry(const CommandRunner& run, int userCode);
// UploadAll's last step: the panel string, the two control buttons and the name list built
// from the map frame and the entries read (index = user code, nullptr for none; an entry
// without text is made for a flat with a button), replacing the record's. Takes the entries.
using EntriesRead = std::array<std::unique_ptr<NameEntry>, kUserCodes + 1>;
void StoreButtonMapAndNames(DeviceRecord& device, const ButtonMapFrame& frame, EntriesRead& read);

// A name-list entry's text split at its first "]": the room number is the text from the second
// character up to that "]", the name what follows. Without "]" the whole text is the name.
struct NameEntryText {
    QString roomNo;
    QString name;
};
NameEntryText SplitNameEntryText(const QString& text);

// The position a call-button map byte stands for: byte - 0x30, or -1 for 0xFF (and for a byte
// below 0x30, which no position produces).
int MapBytePosition(char byte);
