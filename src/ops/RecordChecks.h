#pragma once
// What a device file or an imported name list may bring in that the door station cannot take,
// found when it comes in, so that the user is told once and nothing changes silently later:
//  - parameters outside their ranges (kept and shown as they are until corrected; never sent);
//  - text the bus code page cannot hold (each such character becomes '?', what the station
//    would store; so does a control character) and "[" or "]" in a room number (they become "("
//    and ")": the entry text on the bus is "[" room "]" name, and a "]" inside the room would
//    split it wrongly);
//  - texts longer than the station stores: 20 bytes in the bus code page for the project and
//    the block name and for a name-list entry's "[" room "]" name (the name is cut first).
// A record is checked with StationTextProblems before anything is sent (kv450ctl refuses such a
// record); MendRecordTexts makes the same changes in place (the window on Open, kv450ctl
// download --mend).

#include "ops/NameListExchange.h"
#include "ops/TextMend.h"

#include <QString>
#include <QStringList>

#include <vector>

class DeviceRecord;
struct ParamSpec;

// The values a parameter takes, in the current language: "6 - 600" for a number, the items
// with their values for a choice ("0 Disable, 1 Enable, ...").
QString ParamRangeText(const ParamSpec& param);
// One line per parameter of the record outside its range, in table order:
// "Mon Unlock: 7 (0 Disable, 1 Enable, 2 Enable and close, 3 Enable and close in 5s)".
QStringList ParamRangeProblems(const DeviceRecord& device);
// The message for those lines: what is wrong and what to do; empty when there are none.
QString ParamRangeMessage(const QStringList& problems);

// A room number without "[" and "]", in the bus code page.
QString MendRoomNo(const QString& roomNo);
// A project or block name as the station stores it: in the bus code page, control characters
// as '?', cut to its first 20 bytes on a character boundary.
QString StationTag(const QString& text);
// A name-list entry as the station stores it: the room number mended (MendRoomNo), control
// characters as '?', then "[" room "]" name cut to 20 bytes, the name first (a room number of
// more than 18 bytes is cut too, and the name is then empty).
struct StationEntry {
    QString roomNo;
    QString name;
};
StationEntry StationNameEntry(const QString& roomNo, const QString& name);

// Every text of the record that the station would not store as it is (the tags and each
// name-list entry), with what it would have to become; empty when there is none. Nothing
// changes: a caller that may not change the record refuses it with StationTextMessage.
TextMends StationTextProblems(const DeviceRecord& device);
// The mends of those parts only.
TextMends TextMendsOf(const TextMends& mends, TextPart part);
// What StationTextProblems finds, made in place; returns what changed.
TextMends MendRecordTexts(DeviceRecord& device);
// The rows `rows` of a name list (all when empty), mended in place; returns what changed.
TextMends MendNameListRows(NameListRows& rows, const std::vector<int>& which = {});
// The message naming every changed entry; empty when nothing changed.
QString TextMendMessage(const TextMends& mends);
// The message refusing texts the station cannot hold, one line each with what it would have to
// become; empty when there is none.
QString StationTextMessage(const TextMends& problems);
