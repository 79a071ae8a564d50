#pragma once
// The comparison of two device records part by part: what the door station holds (a record an
// upload filled) against what the workspace holds (a device file, the window's pages). It
// compares only what an upload reads and a download writes: the nine parameters, the two tags,
// the panel configuration, the call-button map and the name list; never the serial number,
// versions, voltages or cards. The apply (ops) and the station history share it.
//
// Each difference names its part and a key, and carries both values as texts as a user reads
// them:
//   part     key                               value
//   Param    the parameter's device-file name  the number ("30")
//            ("MonTime", ParamTable.h)
//   Project  "DevProjectName"                  the project name
//   Device   "DeviceName"                      the device (block) name
//   Panel    "NameListModel"                   the panel string ("2S04S12---")
//   Map      "01" .. "32" (a flat's call       the button number under that side's panel
//            button), "CancelBtnPos",          string ("5"), "position N" for a position no
//            "GMBtnPos" (the control buttons)  button of the panels has, empty for none
//   Name     "01" .. "32" (user code)          "ROOM NAME" ("0102 Baker"), empty for no entry
// The list comes in a fixed order: parts in the order above, keys ascending within a part.

#include <QString>

#include <array>
#include <vector>

#include "lang/LanguageTexts.h"
#include "station/UserCode.h"

class DeviceRecord;
class NameEntry;

enum class RecordPart { Param, Project, Device, Panel, Map, Name };

struct RecordDifference {
    RecordPart part;
    QString key;
    QString stationValue;
    QString workspaceValue;
    bool operator==(const RecordDifference&) const = default;
};
using RecordDifferences = std::vector<RecordDifference>;

// Every difference between the station's record and the workspace's, in the fixed order.
// A name-list entry counts as a download sends it: the last entry of its user code, empty when
// it has neither room number nor name.
RecordDifferences CompareRecords(const DeviceRecord& station, const DeviceRecord& workspace);

// The part as kv450ctl prints it: "param", "project", "device", "panel", "map", "name".
QString RecordPartWord(RecordPart part);

// Where a difference is, for a person: the parameter's caption in the current language
// ("Unlock Timing"), "Project Name", "Block Name", "Panel Config", "Flat 05 button", "Cancel
// Button", "Manage Button", "Flat 05"; `texts` is where the words come from.
QString DifferencePlace(const RecordDifference& difference, LangSource texts = Lang);

// Keys of the map and name parts: a flat by its user code's two digits (FormatUserCode, "05"),
// and the two control buttons.
inline constexpr const char* kCancelButtonKey = "CancelBtnPos";
inline constexpr const char* kManageButtonKey = "GMBtnPos";
// The user code of a key "01" .. "32"; 0 for any other key.
int UserCodeOfKey(const QString& key);

// The key of map byte 1 to 34 ("01" .. "32", "CancelBtnPos", "GMBtnPos"), and the value of a
// map byte under a panel string ("5", "position 9" in the language in force, empty for 0xFF).
QString MapByteKey(int byteNo);
QString MapByteValue(const QString& panelString, char byte);

// A name-list entry's value: room number and name joined by one blank, either alone when the
// other is empty; empty when both are.
QString NameEntryValue(const QString& roomNo, const QString& name);

// The entry a download sends for each user code 1 to 32 (index = user code; index 0 unused):
// the last entry with that code, whatever it holds; nullptr for none.
using EntriesByUserCode = std::array<const NameEntry*, kUserCodes + 1>;
EntriesByUserCode NameEntriesByUserCode(const DeviceRecord& device);
