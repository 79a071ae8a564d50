#pragma once
// Building device records in tests: one name-list entry from its fields, and one sample of a
// full record for the tests that need "some record with everything in it". A test that checks
// bytes or texts against literal values keeps its own literal record.

#include "device/ButtonLayout.h"
#include "device/DeviceRecord.h"
#include "station/StationParams.h"

#include <QString>

#include <memory>

// Parameters each away from its default and from the others where the range allows, so that a
// swapped or missing parameter shows.
inline StationParams SampleParams() {
    return {.monTime = 120,
            .cameraSwitchTime = 41,
            .waitTime = 45,
            .talkTime = 91,
            .unlockTime = 7,
            .monSpeak = 0,
            .monUnlock = 2,
            .unlockRelay = 1,
            .ringNum = 3};
}

// One name-list entry; left out: no room, no name, no button.
inline std::unique_ptr<NameEntry> MakeEntry(int address, const QString& room = {},
                                            const QString& owner = {}, int btnIndex = -1,
                                            int btnPos = -1) {
    auto item = std::make_unique<NameEntry>();
    item->SetAddress(address);
    item->SetRoomNo(room);
    item->SetOwnerName(owner);
    item->SetBtnIndex(btnIndex);
    item->SetBtnPos(btnPos);
    return item;
}

// The panels of the sample record: 40 buttons.
inline PanelConfig SamplePanels() {
    return {QStringLiteral("S04"), QStringLiteral("D24"), QStringLiteral("S12")};
}

// Some full record: every field set, each away from a fresh record's value (the test of
// DeviceRecord::Init relies on that). Panels S04, D24 and S12; user codes 1 to 30 in room 1nn,
// "Resident n", on button n; user codes 31 and 32 without a button, with the characters the
// files escape in their names; Cancel on button 39, Manage on button 40. Every room and name fits
// the station (18 characters together).
inline void FillSampleRecord(DeviceRecord& d) {
    const PanelConfig panels = SamplePanels();
    d.SetModel(QStringLiteral("KV450-A"));
    d.SetHDVersion(QStringLiteral("HW-1.2"));
    d.SetSoftVersion(QStringLiteral("V2.07"));
    d.SetSerial(QStringLiteral("1217000042"));
    d.SetProjectName(QStringLiteral("Harbour View"));
    d.SetDeviceName(QStringLiteral("Block C"));
    d.SetParams(SampleParams());
    d.SetNameListModel(panels.PanelString());
    d.SetCancelBtnPos(panels.IndexToPos(39));
    d.SetGMBtnPos(panels.IndexToPos(40));
    d.SetWorkVoltage(12.5);
    d.SetStandbyVoltage(13.75);
    d.SetCardCount(17);
    d.SetHaveAccess(true);
    d.SetMasterCardAdd(QStringLiteral("00000001"));
    d.SetMasterCardDelete(QStringLiteral("00000002"));
    NameEntryList list;
    for (int n = 1; n <= 30; ++n) {
        list.push_back(MakeEntry(n, QString::number(100 + n), QStringLiteral("Resident %1").arg(n),
                                 n, panels.IndexToPos(n)));
    }
    list.push_back(MakeEntry(31, "131", "O'Brien & Sons"));
    list.push_back(MakeEntry(32, "132", "<M\u00fcller> \"A\""));
    d.SetNameList(list);
}

// A small name list: the S04 panel alone, user codes 1 to `flats` (at most 4) in room 1nn named
// `owner`, each on its own button.
inline void FillFewFlats(DeviceRecord& d, int flats, const QString& owner) {
    const PanelConfig panels{QStringLiteral("S04"), kNoPanel, kNoPanel};
    d.SetNameListModel(panels.PanelString());
    for (int n = 1; n <= flats; ++n) {
        d.AddNameListItem(MakeEntry(n, QString::number(100 + n), owner, n, panels.IndexToPos(n)));
    }
}
