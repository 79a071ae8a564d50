// The comparison of two device records and of two card lists: each part equal and different,
// empty entries, entries on one side only, parameters named by their device-file names, the
// fixed order; cards in each category and the master cards.

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <ostream>

#include "device/CardCompare.h"
#include "device/DeviceRecord.h"
#include "device/ParamTable.h"
#include "device/RecordCompare.h"

// Declared in Qt's namespace so that argument-dependent lookup, which gtest uses to find PrintTo,
// sees it for QString even when Qt is built inside a namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

inline void PrintTo(const RecordDifference& d, std::ostream* os) {
    *os << "{" << RecordPartWord(d.part).toStdString() << " " << d.key.toStdString() << " '"
        << d.stationValue.toStdString() << "' '" << d.workspaceValue.toStdString() << "'}";
}

namespace {

// Appends an entry and never replaces one, so a second entry for a code stays in the list. A
// btnIndex or btnPos of -1 means the flat has no call button.
void AddEntry(DeviceRecord& device, int code, const QString& room, const QString& name,
              int btnIndex = -1, int btnPos = -1) {
    auto item = std::make_unique<NameEntry>();
    item->SetAddress(code);
    item->SetRoomNo(room);
    item->SetOwnerName(name);
    item->SetBtnIndex(btnIndex);
    item->SetBtnPos(btnPos);
    device.AddNameListItem(std::move(item));
}

// A station with a main panel of 4 buttons and a 12-button extension; flats 1 to 4 on buttons
// 1 to 4 (positions 4 to 7), the cancel button on button 5 (position 12: the extension's
// single column starts in module 1, slots 4 to 7).
void FillRecord(DeviceRecord& d) {
    d.SetProjectName("Demo Project");
    d.SetDeviceName("Block A");
    d.SetNameListModel("2S04S12---");
    const char* names[] = {"Adams", "Baker", "Clark", "Davis"};
    // Code 3, for example, gets room "0103", name "Clark", button 3 and position 6.
    for (int code = 1; code <= 4; ++code)
        AddEntry(d, code, QStringLiteral("01%1").arg(code, 2, 10, QLatin1Char('0')),
                 names[code - 1], code, code + 3);
    // Position 12 is reported as button 5, as the two-control-buttons case shows.
    d.SetCancelBtnPos(12);
}

// Returns the last entry with the code, the one the comparison uses when a code appears twice. The
// code must have an entry, since the pointer is dereferenced unchecked.
NameEntry& LastEntry(DeviceRecord& d, int code) {
    NameEntry* last = nullptr;
    for (const auto& item : d.NameList()) {
        if (item->Address() == code)
            last = item.get();
    }
    return *last;
}

// Each case changes only the workspace copy. Expected differences give the part, the key, the
// station value and then the workspace value.
struct PartCase {
    const char* what;
    std::function<void(DeviceRecord&)> change;  // made to the workspace
    RecordDifferences expected;
};

// Map values are button numbers worked out from positions: 4 to 7 are buttons 1 to 4, 12 is 5 and
// 13 is 6. Name values join room and name with a space.
const PartCase kPartCases[] = {
    {"nothing changed", [](DeviceRecord&) {}, {}},
    {"a number parameter",
     [](DeviceRecord& d) { SetParamValue(d, *FindParam("UnLockTime"), 8); },
     {{RecordPart::Param, "UnLockTime", "5", "8"}}},
    {"a choice parameter",
     [](DeviceRecord& d) { SetParamValue(d, *FindParam("RingNum"), 3); },
     {{RecordPart::Param, "RingNum", "1", "3"}}},
    {"the project name",
     [](DeviceRecord& d) { d.SetProjectName("Other"); },
     {{RecordPart::Project, "DevProjectName", "Demo Project", "Other"}}},
    {"the device name",
     [](DeviceRecord& d) { d.SetDeviceName(""); },
     {{RecordPart::Device, "DeviceName", "Block A", ""}}},
    {"the panel string only (the positions stay)",
     [](DeviceRecord& d) { d.SetNameListModel("1S04------"); },
     {{RecordPart::Panel, "NameListModel", "2S04S12---", "1S04------"}}},
    {"a flat's call button moved",
     [](DeviceRecord& d) {
         // Index and position move together to button 6 at position 13, and the difference reports
         // only the button numbers 2 and 6.
         LastEntry(d, 2).SetBtnIndex(6);
         LastEntry(d, 2).SetBtnPos(13);
     },
     {{RecordPart::Map, "02", "2", "6"}}},
    {"a flat's call button taken away",
     [](DeviceRecord& d) { LastEntry(d, 3).SetBtnIndex(-1); },
     {{RecordPart::Map, "03", "3", ""}}},
    {"the two control buttons",
     [](DeviceRecord& d) {
         // -1 clears the cancel button, so it reads empty; position 13 gives the manage button the
         // number 6.
         d.SetCancelBtnPos(-1);
         d.SetGMBtnPos(13);
     },
     {{RecordPart::Map, "CancelBtnPos", "5", ""}, {RecordPart::Map, "GMBtnPos", "", "6"}}},
    {"a position no button of the panels has",
     [](DeviceRecord& d) { LastEntry(d, 1).SetBtnPos(0); },
     {{RecordPart::Map, "01", "1", "position 0"}}},
    {"a name",
     [](DeviceRecord& d) { LastEntry(d, 2).SetOwnerName("Brown"); },
     {{RecordPart::Name, "02", "0102 Baker", "0102 Brown"}}},
    {"a room number",
     [](DeviceRecord& d) { LastEntry(d, 4).SetRoomNo("0999"); },
     {{RecordPart::Name, "04", "0104 Davis", "0999 Davis"}}},
    {"an entry only in the workspace, name only",
     [](DeviceRecord& d) { AddEntry(d, 12, "", "Evans"); },
     {{RecordPart::Name, "12", "", "Evans"}}},
    {"an entry only in the workspace, room only",
     [](DeviceRecord& d) { AddEntry(d, 32, "0332", ""); },
     {{RecordPart::Name, "32", "", "0332"}}},
    {"an entry emptied: it counts as none",
     [](DeviceRecord& d) {
         // With both texts emptied the entry counts as absent, so the workspace side is empty
         // rather than a blank pair.
         LastEntry(d, 1).SetRoomNo("");
         LastEntry(d, 1).SetOwnerName("");
     },
     {{RecordPart::Name, "01", "0101 Adams", ""}}},
    {"an empty entry added: no difference", [](DeviceRecord& d) { AddEntry(d, 20, "", ""); }, {}},
    {"a later entry of a user code wins",
     [](DeviceRecord& d) { AddEntry(d, 1, "0101", "Adler", 1, 4); },
     {{RecordPart::Name, "01", "0101 Adams", "0101 Adler"}}},
    {"the same texts split otherwise still differ",
     [](DeviceRecord& d) {
         // Both sides print "0103 Clark", yet they differ, because room and name are compared
         // separately and not as the joined text.
         LastEntry(d, 3).SetRoomNo("0103 Clark");
         LastEntry(d, 3).SetOwnerName("");
     },
     {{RecordPart::Name, "03", "0103 Clark", "0103 Clark"}}},
    {"what an upload does not compare: serial, versions, voltages, cards",
     [](DeviceRecord& d) {
         // None of these fields take part in the comparison, so the expected list is empty.
         d.SetSerial("9999999999");
         d.SetUploadSerial("9999999999");
         d.SetSoftVersion("V9");
         d.SetHDVersion("HW9");
         d.SetModel("Other");
         d.SetWorkVoltage(12.5);
         d.SetStandbyVoltage(11.0);
         d.SetCardCount(7);
         d.SetMasterCardAdd("12345678");
     },
     {}},
};

}  // namespace

// Both records are rebuilt for each case, so a change never carries over to the next case.
TEST(RecordCompare, EachPartEqualAndDifferent) {
    for (const PartCase& c : kPartCases) {
        SCOPED_TRACE(c.what);
        DeviceRecord station;
        DeviceRecord workspace;
        FillRecord(station);
        FillRecord(workspace);
        c.change(workspace);
        EXPECT_EQ(CompareRecords(station, workspace), c.expected);
    }
}

// Two records with no other content: each code exists on one side only, and each side's entry is
// reported with the other side empty.
TEST(RecordCompare, EntriesOnOneSideOnlyCompareBothWays) {
    DeviceRecord station;
    DeviceRecord workspace;
    AddEntry(station, 7, "0207", "Fox");
    AddEntry(workspace, 9, "0209", "Gray");
    const RecordDifferences expected = {{RecordPart::Name, "07", "0207 Fox", ""},
                                        {RecordPart::Name, "09", "", "0209 Gray"}};
    EXPECT_EQ(CompareRecords(station, workspace), expected);
}

// The changes are made in the reverse of the expected order, so the result cannot come from the
// order of changes. Parts come in the fixed order param, project, device, panel, map, name. Inside
// map and name the keys ascend: "04" before "GMBtnPos", "02" before "30".
TEST(RecordCompare, PartsInOrderAndKeysAscending) {
    DeviceRecord station;
    DeviceRecord workspace;
    FillRecord(station);
    FillRecord(workspace);
    // Changed in the reverse of the order they are listed in.
    AddEntry(workspace, 30, "", "Zed");
    LastEntry(workspace, 2).SetOwnerName("Brown");
    workspace.SetGMBtnPos(10);
    LastEntry(workspace, 4).SetBtnIndex(-1);
    // Only the panel string changes here; entry positions are untouched.
    workspace.SetNameListModel("2S04S16---");
    workspace.SetDeviceName("Block B");
    workspace.SetProjectName("Other");
    for (const char* name : {"WaitTime", "UnLockTime", "MonTime", "CamSwitchTime"})
        SetParamValue(workspace, *FindParam(name), 20);

    QStringList order;
    for (const RecordDifference& d : CompareRecords(station, workspace))
        order << RecordPartWord(d.part) + QLatin1Char(' ') + d.key;
    EXPECT_EQ(order,
              QStringList({"param CamSwitchTime", "param MonTime", "param UnLockTime",
                           "param WaitTime", "project DevProjectName", "device DeviceName",
                           "panel NameListModel", "map 04", "map GMBtnPos", "name 02", "name 30"}));
}

// Each parameter is set in turn to a value other than its default, and the key must be exactly the
// parameter's table name, with both values as decimal text.
TEST(RecordCompare, EveryParameterIsNamedByItsDeviceFileName) {
    for (const ParamSpec& param : ParamTable()) {
        SCOPED_TRACE(param.name);
        DeviceRecord station;
        DeviceRecord workspace;
        // Uses the maximum unless the default already is the maximum, then the minimum. For
        // example UnLockTime's default 5 gives its maximum.
        const int other = param.defaultValue == param.maximum ? param.minimum : param.maximum;
        param.SetIn(workspace.Params(), other);
        const RecordDifferences expected = {{RecordPart::Param, QString::fromLatin1(param.name),
                                             QString::number(param.defaultValue),
                                             QString::number(other)}};
        EXPECT_EQ(CompareRecords(station, workspace), expected);
    }
}

// UserCodeOfKey accepts only two-digit keys 01 to 32. "00", "33", the one-digit "5", a control key
// and "" all give 0.
TEST(RecordCompare, PlacesAndKeysForPeople) {
    EXPECT_EQ(DifferencePlace({RecordPart::Name, "05", "", ""}), "Flat 05");
    EXPECT_EQ(DifferencePlace({RecordPart::Param, "UnLockTime", "", ""}), "Unlock Timing");
    EXPECT_EQ(DifferencePlace({RecordPart::Map, "GMBtnPos", "", ""}), "Manage Button");
    EXPECT_EQ(DifferencePlace({RecordPart::Map, "11", "", ""}), "Flat 11 button");
    EXPECT_EQ(UserCodeOfKey("05"), 5);
    EXPECT_EQ(UserCodeOfKey("32"), 32);
    for (const char* key : {"00", "33", "5", "CancelBtnPos", ""})
        EXPECT_EQ(UserCodeOfKey(key), 0) << key;
}

namespace {

// Both master-card values default to the same text unless a case passes others.
CardHolding Holding(CardList cards, QString add = "00000000", QString del = "00000000") {
    return {std::move(cards), std::move(add), std::move(del)};
}

}  // namespace

// Cards are matched by card number, not by user code. Card 00000200 is 03 on the station and 05 in
// the list, so it is a user-code change. Card 00000300 is 01 on both sides, so it is not reported.
// Each category is sorted by card number.
TEST(CardCompare, EachCategoryInCardNumberOrder) {
    const CardHolding station =
        Holding({{"01", "00000300"}, {"02", "00000100"}, {"03", "00000200"}, {"04", "00000400"}});
    const CardHolding list = Holding({{"05", "00000200"},
                                      {"01", "00000300"},
                                      {"07", "00000050"},
                                      {"08", "00000500"},
                                      {"09", "00000400"}});
    const CardComparison c = CompareCards(station, list);
    EXPECT_EQ(c.onlyInList, (CardList{{"07", "00000050"}, {"08", "00000500"}}));
    EXPECT_EQ(c.onlyOnStation, (CardList{{"02", "00000100"}}));
    EXPECT_EQ(c.userCodeChanged, (std::vector<CardUserCodeChange>{{"00000200", "03", "05"},
                                                                  {"00000400", "04", "09"}}));
    EXPECT_FALSE(c.masterAdd);
    EXPECT_FALSE(c.masterDel);
    EXPECT_FALSE(c.SameCards());
    EXPECT_TRUE(c.SameMasters());
}

// Every variant must compare equal: order does not matter, "5" equals "05", and blanks are
// trimmed. When a card appears twice, only its first user code (05) is used.
TEST(CardCompare, SameCardsReadAlikeHoweverWritten) {
    struct Case {
        const char* what;
        CardHolding list;
    };
    const CardHolding station = Holding({{"05", "00012345"}, {"32", "00012346"}});
    const Case cases[] = {
        {"in another order", Holding({{"32", "00012346"}, {"05", "00012345"}})},
        {"a user code of one digit", Holding({{"5", "00012345"}, {"32", "00012346"}})},
        {"blanks around the numbers", Holding({{" 05", "00012345 "}, {"32", " 00012346"}})},
        {"a card twice: the first counts",
         Holding({{"05", "00012345"}, {"32", "00012346"}, {"07", "00012345"}})},
        {"an unset master card written empty",
         Holding({{"05", "00012345"}, {"32", "00012346"}}, "", " ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(CompareCards(station, c.list).Same());
    }
}

// Only a master card that differs is reported. SameCards looks at the card list alone, while Same
// also needs equal masters.
TEST(CardCompare, MasterCardsOnlyWhenTheyDiffer) {
    const CardHolding station = Holding({}, "11111111", "22222222");
    CardComparison c = CompareCards(station, Holding({}, "11111111", "33333333"));
    EXPECT_FALSE(c.masterAdd);
    ASSERT_TRUE(c.masterDel);
    EXPECT_EQ(*c.masterDel, (MasterCardChange{"22222222", "33333333"}));
    EXPECT_TRUE(c.SameCards());
    EXPECT_FALSE(c.Same());

    // The empty list value for the add master card is reported in its eight-zero form.
    c = CompareCards(station, Holding({}, "", "22222222"));
    ASSERT_TRUE(c.masterAdd);
    EXPECT_EQ(*c.masterAdd, (MasterCardChange{"11111111", "00000000"}));
    EXPECT_FALSE(c.masterDel);
}

// With one side empty, every card of the other side falls into the one-sided category, in the
// given order.
TEST(CardCompare, EmptySides) {
    const CardList cards = {{"01", "00000001"}, {"02", "00000002"}};
    EXPECT_EQ(CompareCards(Holding({}), Holding(cards)).onlyInList, cards);
    EXPECT_EQ(CompareCards(Holding(cards), Holding({})).onlyOnStation, cards);
    EXPECT_TRUE(CompareCards(Holding({}), Holding({})).Same());
}

// The rows of a comparison (the history's table, kv450ctl's lines): "+", "-", "~", then the
// master cards, each with the values it has.
TEST(CardCompare, DifferencesAsRowsInOneOrder) {
    // Rows come one kind after another: only-in-list, only-on-station, user-code change, then
    // master add and master delete. Master rows leave the card field empty and carry the two
    // master values.
    const CardHolding station =
        Holding({{"01", "00000300"}, {"02", "00000100"}}, "11111111", "22222222");
    const CardHolding list = Holding({{"05", "00000300"}, {"07", "00000050"}}, "", "33333333");
    const std::vector<CardDifference> rows = CardDifferences(CompareCards(station, list));
    const std::vector<CardDifference> expected = {
        {CardDifferenceKind::OnlyInList, "00000050", "", "07"},
        {CardDifferenceKind::OnlyOnStation, "00000100", "02", ""},
        {CardDifferenceKind::UserCodeChanged, "00000300", "01", "05"},
        {CardDifferenceKind::MasterAdd, "", "11111111", "00000000"},
        {CardDifferenceKind::MasterDel, "", "22222222", "33333333"},
    };
    EXPECT_EQ(rows, expected);
    QStringList words;
    for (const CardDifference& row : rows)
        words << CardDifferenceWord(row.kind);
    EXPECT_EQ(words, (QStringList{"+", "-", "~", "master-add", "master-del"}));
    // A holding compared with itself produces no rows at all.
    EXPECT_TRUE(CardDifferences(CompareCards(station, station)).empty());
}
