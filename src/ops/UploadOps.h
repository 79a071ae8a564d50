#pragma once

#include <QByteArray>
#include <QString>

#include "CommandRunner.h"
#include "OpProgress.h"

class DeviceRecord;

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
// ends either way.
void UploadAll(const CommandRunner& run, DeviceRecord& device, OpProgress& progress);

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
