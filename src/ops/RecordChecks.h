#pragma once
// What a device file or an imported name list may bring in that the door station cannot take,
// found when it comes in, so that the user is told once and nothing changes silently later:
//  - parameters outside their ranges (kept and shown as they are until corrected; never sent);
//  - text the bus code page cannot hold (each such character becomes '?', what the station
//    would store) and "[" or "]" in a room number (they become "(" and ")": the entry text on
//    the bus is "[" room "]" name, and a "]" inside the room would split it wrongly).

#include "NameListExchange.h"
#include "TextMend.h"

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
// The tags and the name-list entries of the record, mended in place; returns what changed.
TextMends MendRecordTexts(DeviceRecord& device);
// The rows `rows` of a name list (all when empty), mended in place; returns what changed.
TextMends MendNameListRows(NameListRows& rows, const std::vector<int>& which = {});
// The message naming every changed entry; empty when nothing changed.
QString TextMendMessage(const TextMends& mends);
