// The keep-old fault: write commands of one code, or all of them, are acknowledged and answered
// as taken, but the station keeps its old values. Set by name as on kv450sim's console.

#include <gtest/gtest.h>

#include "device/DeviceRecord.h"
#include "device/ParamTable.h"
#include "ops/CardOps.h"
#include "ops/DownloadOps.h"
#include "sim/SimConsole.h"
#include "support/StationFixture.h"

// Each row starts from keepOldCode 0x33. A valid argument sets the code: hex in either case, "all"
// for kKeepOldAllWrites, "off" for -1. An invalid one returns false and names "keep-old" in the
// error text. Codes that are not writes (31, C2, C8), an empty argument and non-hex text are all
// refused.
TEST(SimKeepOld, SetByName) {
    const struct {
        const char* arg;
        bool ok;
        int code;
    } rows[] = {
        {"30", true, 0x30}, {"33", true, 0x33}, {"35", true, 0x35},
        {"c3", true, 0xC3}, {"C7", true, 0xC7}, {"all", true, SimFaults::kKeepOldAllWrites},
        {"off", true, -1},  {"31", false, -1},  {"C2", false, -1},
        {"C8", false, -1},  {"", false, -1},    {"zz", false, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arg);
        SimFaults faults;
        faults.keepOldCode = 0x33;
        QString error;
        EXPECT_EQ(ApplyNamedFault(faults, "keep-old", row.arg, &error), row.ok);
        if (row.ok)
            EXPECT_EQ(faults.keepOldCode, row.code);
        else
            EXPECT_TRUE(error.contains("keep-old")) << error.toStdString();
    }
    // A station that was never started still takes the console command. "status" ends with the
    // active keep-old setting.
    SimulatedDoorStation station(DeviceState::Blank());  // not started: faults only
    EXPECT_TRUE(RunConsoleCommand(station, "fault keep-old 30", {}).ok);
    EXPECT_EQ(station.Faults().keepOldCode, 0x30);
    EXPECT_TRUE(RunConsoleCommand(station, "status", {}).message.endsWith("keep-old 30"));
    EXPECT_TRUE(NamedFaultHelp().join('\n').contains("keep-old CODE|all|off"));
}

// Across all 256 codes, "all" matches only 0x30, 0x33, 0x35 and 0xC3–0xC7. A single code matches
// only itself.
TEST(SimKeepOld, OnlyWriteCommandsCount) {
    SimFaults faults;
    faults.keepOldCode = SimFaults::kKeepOldAllWrites;
    for (int code = 0; code <= 0xFF; ++code) {
        const bool write =
            code == 0x30 || code == 0x33 || code == 0x35 || (code >= 0xC3 && code <= 0xC7);
        EXPECT_EQ(faults.KeepsOld(code), write) << std::hex << code;
    }
    faults.keepOldCode = 0x33;
    EXPECT_TRUE(faults.KeepsOld(0x33));
    EXPECT_FALSE(faults.KeepsOld(0x30));
}

// Driven through the ops layer. With 0x30 kept, the parameter download is acknowledged but leaves
// the parameters alone, while the 0x33 tag write is still taken. With all writes kept, no tag or
// card change is stored. Setting -1 makes the parameter write take effect.
TEST_F(OpsStationTest, KeptWritesAreAcknowledgedButChangeNothing) {
    DeviceState state = DeviceState::Defaults();
    StartStation(state);
    DeviceRecord device;
    SetParamValue(device, *FindParam("UnLockTime"), 8);
    device.SetProjectName("New");
    device.SetDeviceName("Other");

    Station().UpdateFaults([](SimFaults& f) { f.keepOldCode = 0x30; });
    DownloadParameters(Runner(), device);  // acknowledged: no failure
    DownloadTags(Runner(), device);
    EXPECT_EQ(Station().State().params, state.params);
    EXPECT_EQ(Station().State().projectName, "New");  // another code: taken

    Station().UpdateFaults([](SimFaults& f) { f.keepOldCode = SimFaults::kKeepOldAllWrites; });
    device.SetProjectName("Newer");
    DownloadTags(Runner(), device);
    AddSingleCard(Runner(), "09000001", "01");  // the station answers "1"
    DeleteCardFromDevice(Runner(), true, "00012345");
    EXPECT_EQ(Station().State().projectName, "New");
    EXPECT_EQ(Station().State().deviceName, "Other");  // from before "all"
    EXPECT_FALSE(Station().State().HasCard(9000001));
    EXPECT_TRUE(Station().State().HasCard(12345));

    // -1 turns the fault off, so the same device record is now written.
    Station().UpdateFaults([](SimFaults& f) { f.keepOldCode = -1; });
    DownloadParameters(Runner(), device);
    EXPECT_EQ(Station().State().params.unlockTime, 8);
}
