/*
 * Tests DeviceRecord's state without files: the values a fresh or re-initialised record holds, how
 * SetNameList takes over its entries, and the 34-byte call-button map GetNameListMapStr builds. In
 * that map, byte address − 1 for addresses 1..32 holds 0x30 plus the button position, byte 32
 * holds the cancel button and byte 33 the manage button, and each byte is 0xFF when free.
 */
#include <gtest/gtest.h>

#include "device/DeviceRecord.h"
#include "support/SampleRecord.h"

namespace {

// An entry of the call-button map: the user code on button `btnIndex` at `btnPos`.
std::unique_ptr<NameEntry> Entry(int address, int btnIndex, int btnPos) {
    return MakeEntry(address, {}, {}, btnIndex, btnPos);
}

// Holds the values Init restores and a fresh record starts with; the model, the card summary and
// DataChanged are checked separately because Init keeps them.
void ExpectInitValues(const DeviceRecord& d) {
    EXPECT_EQ(d.Params(), (StationParams{.monTime = 30,
                                         .cameraSwitchTime = 40,
                                         .waitTime = 30,
                                         .talkTime = 90,
                                         .unlockTime = 5,
                                         .monSpeak = 1,
                                         .monUnlock = 1,
                                         .unlockRelay = 0,
                                         .ringNum = 1}));
    EXPECT_TRUE(d.ProjectName().isEmpty());
    EXPECT_TRUE(d.DeviceName().isEmpty());
    EXPECT_TRUE(d.SoftVersion().isEmpty());
    EXPECT_TRUE(d.Serial().isEmpty());
    EXPECT_TRUE(d.HDVersion().isEmpty());
    EXPECT_TRUE(d.DeviceFile().isEmpty());
    EXPECT_EQ(d.NameListModel(), QStringLiteral("0000000000"));
    EXPECT_TRUE(d.NameList().empty());
    EXPECT_EQ(d.CancelBtnPos(), -1);
    EXPECT_EQ(d.GMBtnPos(), -1);
    EXPECT_EQ(d.StandbyVoltage(), -1.0);
    EXPECT_EQ(d.WorkVoltage(), -1.0);
}

}  // namespace

TEST(DeviceRecord, FreshRecordHasInitValuesAndEmptySummary) {
    DeviceRecord d;
    ExpectInitValues(d);
    EXPECT_TRUE(d.Model().isEmpty());
    EXPECT_EQ(d.CardCount(), 0);
    EXPECT_FALSE(d.HaveAccess());
    EXPECT_TRUE(d.MasterCardAdd().isEmpty());
    EXPECT_TRUE(d.MasterCardDelete().isEmpty());
    EXPECT_FALSE(d.DataChanged());
}

TEST(DeviceRecord, InitKeepsModelCardSummaryAndDataChangedOnly) {
    DeviceRecord d;
    FillSampleRecord(d);  // every field away from its initial value
    d.SetDeviceFile(QStringLiteral("/tmp/x.ddx"));
    d.SetDataChanged(true);
    DeviceRecord sample;
    FillSampleRecord(sample);

    d.Init();

    ExpectInitValues(d);
    EXPECT_EQ(d.Model(), sample.Model());
    EXPECT_EQ(d.CardCount(), sample.CardCount());
    EXPECT_EQ(d.HaveAccess(), sample.HaveAccess());
    EXPECT_EQ(d.MasterCardAdd(), sample.MasterCardAdd());
    EXPECT_EQ(d.MasterCardDelete(), sample.MasterCardDelete());
    EXPECT_TRUE(d.DataChanged());
}

TEST(DeviceRecord, SetNameListTakesOverTheSameObjectsAndEmptiesTheGivenList) {
    DeviceRecord d;
    d.AddNameListItem(Entry(9, 1, 1));  // replaced
    NameEntryList list;
    std::vector<const NameEntry*> objects;
    for (int address : {3, 1, 2}) {
        list.push_back(Entry(address, -1, -1));
        objects.push_back(list.back().get());
    }
    // The same entry objects move into the record and replace its earlier entry at address 9; the
    // given list is left empty.
    d.SetNameList(list);
    EXPECT_TRUE(list.empty());
    // Compares addresses, so the entries are shown to be taken over in list order rather than
    // copied.
    EXPECT_EQ(NameListItems(d), objects);

    d.SetNameList(NameEntryList{});
    EXPECT_TRUE(d.NameList().empty());
}

TEST(DeviceRecord, CallButtonMap) {
    const QByteArray none(34, char(0xFF));
    DeviceRecord d;
    // With no entries and no buttons, every byte is 0xFF.
    EXPECT_EQ(d.GetNameListMapStr(), none);

    // Addresses 3 (position 5) and 32 (position 0), cancel 7, no manage button.
    d.AddNameListItem(Entry(3, 2, 5));
    d.AddNameListItem(Entry(32, 1, 0));
    d.SetCancelBtnPos(7);
    QByteArray expected = none;
    // Address 3 at position 5 gives byte 2 = 0x30 + 5 = 0x35; address 32 at position 0 gives byte
    // 31 = 0x30; cancel 7 gives byte 32 = 0x37.
    expected[2] = 0x35;
    expected[31] = 0x30;
    expected[32] = 0x37;
    EXPECT_EQ(d.GetNameListMapStr(), expected);

    // No button number: the byte stays free whatever the position says. Addresses outside
    // 1..32 are not placed; a later entry of the same address wins.
    d.AddNameListItem(Entry(4, -1, 6));
    d.AddNameListItem(Entry(0, 1, 6));
    d.AddNameListItem(Entry(33, 1, 6));
    d.AddNameListItem(Entry(3, 5, 9));
    d.SetGMBtnPos(8);
    // Only the later entry for address 3, at position 9, shows as 0x39, and manage button 8 fills
    // byte 33; the other three new entries leave the map unchanged.
    expected[2] = 0x39;
    expected[33] = 0x38;
    EXPECT_EQ(d.GetNameListMapStr(), expected);
}

TEST(DeviceRecord, CallButtonMapNeverSendsAnUnrepresentablePosition) {
    DeviceRecord d;
    d.AddNameListItem(Entry(1, 3, -1));    // a number without a position
    d.AddNameListItem(Entry(2, 3, 300));   // would wrap around a byte
    d.AddNameListItem(Entry(5, 3, 0xCF));  // would become 0xFF itself
    d.AddNameListItem(Entry(6, 3, 0xCE));  // the largest position that fits
    const QByteArray map = d.GetNameListMapStr();
    EXPECT_EQ(map.size(), 34);
    // Positions -1 and 300 leave their bytes free. 0x30 + 0xCF would be 0xFF, the free marker, so
    // it is not placed, while 0x30 + 0xCE = 0xFE is.
    EXPECT_EQ(quint8(map[0]), 0xFF);
    EXPECT_EQ(quint8(map[1]), 0xFF);
    EXPECT_EQ(quint8(map[4]), 0xFF);
    EXPECT_EQ(quint8(map[5]), 0xFE);
}
