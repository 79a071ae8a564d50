// The upload against the simulated door station.

#include <chrono>

#include "device/ButtonNumbering.h"
#include "device/DeviceRecord.h"
#include "ops/OpFailure.h"
#include "ops/UploadOps.h"
#include "support/SampleRecord.h"
#include "support/StationFixture.h"

namespace {

// 32 flats on a D08 main panel and a D24 extension, control buttons on, names with and without
// room numbers, address 32 in use, and user code 7 with a call button but no name.
DeviceState ThirtyTwoFlats() {
    DeviceState s = DeviceState::Defaults();
    // Nine parameter values, compared as a whole with the record's parameters in
    // ExpectRecordHolds.
    s.params = StationParams{45, 50, 35, 120, 9, 0, 3, 1, 4};
    s.projectName = "Harbour View";
    s.deviceName = "Tower B";
    s.panelString = "2D08D24---";
    // Every map byte starts as 0xFF, which names no position, so any byte left unset reads as -1.
    s.buttonMap = QByteArray(DeviceState::kMapBytes, char(0xFF));
    for (int a = 1; a <= 32; ++a) {
        const int button = a;  // user code a on button a
        // Stores 0x30 plus the position, the inverse of MapBytePosition; user code a goes in byte
        // a - 1.
        s.buttonMap[a - 1] = char(0x30 + ButtonIndexToPos("D08", "D24", button, "---"));
        if (a == 7)
            continue;
        // Every third user code has a plain name with no room; the others get a room of 100 + a,
        // for example "[104]Flat4" for user code 4.
        s.Name(a) = a % 3 == 0
                        ? QByteArray("Name") + QByteArray::number(a)
                        : "[" + QByteArray::number(100 + a) + "]Flat" + QByteArray::number(a);
    }
    // Bytes 32 and 33 hold the two control buttons: cancel at position 0, and 0xFF in the other,
    // which the upload reads back as GMBtnPos -1.
    s.buttonMap[32] = '0' + 0;  // cancel at position 0
    s.buttonMap[33] = char(0xFF);
    return s;
}

struct ExpectedEntry {
    QString room;
    QString name;
    int pos;
    int index;
};

// Compares every uploaded field with the station's state; the Sim helpers turn the station's raw
// values into what the record should hold.
void ExpectRecordHolds(const DeviceRecord& d, const DeviceState& s) {
    EXPECT_EQ(d.Params(), s.params);
    EXPECT_EQ(d.Model(), SimText(s.model));
    EXPECT_EQ(d.HDVersion(), SimText(s.hardwareVersion));
    EXPECT_EQ(d.SoftVersion(), SimText(s.softwareVersion));
    EXPECT_EQ(d.Serial(), SimText(s.serial));
    EXPECT_DOUBLE_EQ(d.StandbyVoltage(), SimStandbyVolts(s.standbyReading));
    EXPECT_EQ(d.HaveAccess(), s.haveAccess);
    EXPECT_EQ(d.CardCount(), s.CardCount());
    EXPECT_EQ(d.MasterCardAdd(), SimCardText(s.masterCardAdd));
    EXPECT_EQ(d.MasterCardDelete(), SimCardText(s.masterCardDel));
    EXPECT_EQ(d.ProjectName(), SimText(s.projectName));
    EXPECT_EQ(d.DeviceName(), SimText(s.deviceName));
    EXPECT_EQ(d.NameListModel(), SimText(s.panelString));
    // The whole map is compared byte for byte, including the control-button bytes and the unused
    // 0xFF bytes.
    EXPECT_EQ(d.GetNameListMapStr(), s.buttonMap);
}

}  // namespace

TEST_F(OpsStationTest, FullUploadOfThirtyTwoFlatsReproducesTheStation) {
    const DeviceState state = ThirtyTwoFlats();
    StartStation(state);
    DeviceRecord device;
    RecordingProgress progress;
    UploadAll(Runner(), device, progress);

    ExpectRecordHolds(device, state);
    EXPECT_EQ(device.CancelBtnPos(), 0);
    EXPECT_EQ(device.GMBtnPos(), -1);
    EXPECT_TRUE(device.DataChanged());

    ASSERT_EQ(device.NameList().size(), 32u);
    for (int a = 1; a <= 32; ++a) {
        // Entries come back in user code order 1 to 32; user code 7 is there with its button, but
        // with an empty room and name.
        const NameEntry& item = *device.NameList()[size_t(a - 1)];
        EXPECT_EQ(item.Address(), a);
        EXPECT_EQ(item.BtnIndex(), a) << a;
        EXPECT_EQ(item.BtnPos(), ButtonIndexToPos("D08", "D24", a, "---")) << a;
        if (a == 7) {
            EXPECT_TRUE(item.RoomNo().isEmpty());
            EXPECT_TRUE(item.OwnerName().isEmpty());
        } else if (a % 3 == 0) {
            EXPECT_TRUE(item.RoomNo().isEmpty()) << a;
            EXPECT_EQ(item.OwnerName(), QStringLiteral("Name%1").arg(a));
        } else {
            EXPECT_EQ(item.RoomNo(), QString::number(100 + a));
            EXPECT_EQ(item.OwnerName(), QStringLiteral("Flat%1").arg(a));
        }
    }

    // Six exchanges and one per stored entry (user code 7 has none); address 32 asked as 0.
    EXPECT_EQ(exchanges, 6 + 31);
    const auto requests = Station().ReceivedRequests();
    ASSERT_FALSE(requests.empty());
    const QByteArray last = requests.back();
    EXPECT_EQ(quint8(last.at(1)), 0x36);
    EXPECT_EQ(last.mid(4, 3), QByteArray("030"));

    // Both the maximum and the final position are kUploadSteps, and progress is reported one more
    // time than there are steps.
    EXPECT_EQ(progress.maximum, kUploadSteps);
    EXPECT_EQ(progress.position, kUploadSteps);
    EXPECT_EQ(progress.progressCalls, kUploadSteps + 1);
    EXPECT_EQ(progress.stored,
              (std::vector<UploadPart>{UploadPart::DeviceProperty, UploadPart::AccessInfo,
                                       UploadPart::ProjectName, UploadPart::DeviceName,
                                       UploadPart::NameList}));
    // Four named steps plus one step per entry read give 35 step texts: the last is user code 32.
    EXPECT_EQ(progress.steps.first(), "Uploading device property....");
    EXPECT_EQ(progress.steps.last(), "Uploading name list 32");
    EXPECT_EQ(progress.steps.size(), 4 + 31);
}

TEST_F(OpsStationTest, EmptyNameListStillRunsAllFortySteps) {
    DeviceState state = DeviceState::Blank();
    state.panelString = "1S04------";
    StartStation(state);
    DeviceRecord device;
    // The entry for user code 3 is already in the record, and the upload must clear it: the
    // station holds no names.
    device.AddNameListItem(MakeEntry(3));
    RecordingProgress progress;
    UploadAll(Runner(), device, progress);

    // Only the six fixed exchanges happen: there are no entries to read, yet the progress still
    // reaches every step.
    EXPECT_EQ(exchanges, 6);
    EXPECT_TRUE(device.NameList().empty());
    EXPECT_EQ(device.NameListModel(), "1S04------");
    EXPECT_EQ(device.CancelBtnPos(), -1);
    EXPECT_EQ(device.GMBtnPos(), -1);
    EXPECT_EQ(progress.position, kUploadSteps);
    EXPECT_EQ(progress.progressCalls, kUploadSteps + 1);
}

TEST_F(OpsStationTest, FailedAccessReadStopsAfterTheParametersWereStored) {
    const DeviceState state = ThirtyTwoFlats();
    StartStation(state);
    // n counts exchanges from 0, so n == 1 is the second exchange, the access read; the first, the
    // device property, has already finished.
    beforeExchange = [this](int n) {
        if (n == 1)
            Station().UpdateFaults([](SimFaults& f) { f.noReply = true; });
    };
    DeviceRecord device;
    RecordingProgress progress;
    try {
        UploadAll(Runner(), device, progress);
        FAIL() << "the upload went through";
    } catch (const OpFailure& failure) {
        EXPECT_EQ(failure.LanguageKey(), "APP_CommunicationFailure");
        EXPECT_EQ(failure.Text(), "Communication Failure,Please try again!");
    }
    EXPECT_EQ(device.Params().monTime, state.params.monTime);
    EXPECT_EQ(device.Serial(), SimText(state.serial));
    EXPECT_EQ(progress.stored, std::vector<UploadPart>{UploadPart::DeviceProperty});
    EXPECT_EQ(progress.position, 1);
    // Two exchanges, the failed one included; only the device property part was stored.
    EXPECT_EQ(exchanges, 2);
}

TEST_F(OpsStationTest, StationThatStopsAnsweringMidUploadKeepsTheStepsBefore) {
    const DeviceState state = ThirtyTwoFlats();
    StartStation(state);
    // Exchanges: 0x31, 0xC0, three 0x36 tags, 0x34, then entries; the station goes quiet
    // before the fourth entry.
    beforeExchange = [this](int n) {
        // Exchanges 0 to 5 are the six fixed ones, so n == 9 is the fourth entry.
        if (n == 9)
            Station().UpdateFaults([](SimFaults& f) { f.noReadyByte = true; });
    };
    DeviceRecord device;
    device.AddNameListItem(MakeEntry(5, {}, "Before"));
    RecordingProgress progress;

    const auto start = std::chrono::steady_clock::now();
    try {
        UploadAll(Runner(), device, progress);
        FAIL() << "the upload went through";
    } catch (const OpFailure& failure) {
        EXPECT_EQ(failure.Text(), "Upload failed,Please try again!");
    }
    // Bounded by the exchange's own deadline (2 s + 2 s grace), with a generous margin.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));

    // Ten exchanges: the six fixed ones and four entries, the last of which failed.
    EXPECT_EQ(exchanges, 10);
    EXPECT_EQ(device.ProjectName(), SimText(state.projectName));
    EXPECT_EQ(device.DeviceName(), SimText(state.deviceName));
    EXPECT_EQ(device.Params().talkTime, state.params.talkTime);
    // The name list is replaced only once every entry was read.
    ASSERT_EQ(device.NameList().size(), 1u);
    EXPECT_EQ(device.NameList()[0]->OwnerName(), "Before");
    // The panel model is kept back along with the name list: it still reads as it did in the new
    // record.
    EXPECT_EQ(device.NameListModel(), "0000000000");
    EXPECT_EQ(progress.stored.size(), 4u);
    // Nine steps were counted, one for each exchange that succeeded before the failure.
    EXPECT_EQ(progress.position, 9);
}
