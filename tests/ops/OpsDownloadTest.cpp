// The downloads against the simulated door station.

#include "device/DeviceRecord.h"
#include "ops/DownloadOps.h"
#include "ops/OpFailure.h"
#include "ops/UploadOps.h"
#include "support/SampleRecord.h"
#include "support/StationFixture.h"

#include <map>

namespace {

// The 0x33 frame-"3" requests the station received, as (address byte, text).
std::vector<std::pair<char, QByteArray>> EntryFrames(const SimulatedDoorStation& station) {
    std::vector<std::pair<char, QByteArray>> frames;
    for (const QByteArray& frame : station.ReceivedRequests()) {
        // Keeps only the 0x33 requests of frame type '3'. Byte 6 is the address, and the text runs
        // from byte 7 up to, but not including, the last two bytes.
        if (quint8(frame.at(1)) == 0x33 && frame.at(5) == '3')
            frames.emplace_back(frame.at(6), frame.mid(7, frame.size() - 9));
    }
    return frames;
}

// Everything the station holds read into a record, then written back part by part; `updateAll`
// answers the question after the name list.
void UploadThenDownloadAll(const CommandRunner& runner, bool updateAll) {
    DeviceRecord device;
    NoProgress quiet;
    // The record is filled only from the upload. Each download then writes that same content back
    // in the order the station gets it in the real sequence: parameters, tags, button map, name
    // list.
    UploadAll(runner, device, quiet);
    DownloadParameters(runner, device);
    DownloadTags(runner, device);
    DownloadButtonMap(runner, device);
    DownloadNameListAndUpdate(runner, device, quiet,
                              [updateAll](const QString&) { return updateAll; });
}

}  // namespace

TEST_F(OpsStationTest, NameListDownloadSendsEveryEntryWithARoomOrAName) {
    StartStation(DeviceState::Defaults());
    DeviceRecord device;
    device.AddNameListItem(MakeEntry(1, "101", "Alice"));
    device.AddNameListItem(MakeEntry(2, "", "NoRoom"));
    device.AddNameListItem(MakeEntry(3, "103", ""));
    // The expected text "[104]A name long eno" is 20 characters, so the name is cut to fit.
    device.AddNameListItem(MakeEntry(4, "104", "A name long enough to be cut"));
    // Neither a room nor a name, so no frame is expected for user code 5 and it appears nowhere in
    // `expected`.
    device.AddNameListItem(MakeEntry(5, "", ""));
    device.AddNameListItem(MakeEntry(32, "132", "Zed"));
    RecordingProgress progress;
    EXPECT_FALSE(DownloadNameListAndUpdate(Runner(), device, progress,
                                           [](const QString&) { return false; }));

    const auto requests = Station().ReceivedRequests();
    ASSERT_FALSE(requests.empty());
    // The clearing of the list (0x35) goes out before any entry.
    EXPECT_EQ(quint8(requests.front().at(1)), 0x35);
    // A name alone or a room number alone is sent too (the upload reads either back); an
    // empty entry is not.
    const std::vector<std::pair<char, QByteArray>> expected = {{'1', "[101]Alice"},
                                                               {'2', "[]NoRoom"},
                                                               {'3', "[103]"},
                                                               {'4', "[104]A name long eno"},
                                                               {'0', "[132]Zed"}};
    // Frames arrive in user-code order, and user code 32 carries address '0' rather than a
    // two-character one.
    EXPECT_EQ(EntryFrames(Station()), expected);

    const DeviceState after = Station().State();
    // Because the list was cleared first, every user code not sent must come back empty, not with
    // a stale default name.
    for (int a = 1; a <= 32; ++a) {
        QByteArray stored;
        for (const auto& [address, text] : expected) {
            if (address == char(a == 32 ? '0' : '0' + a))
                stored = text;
        }
        EXPECT_EQ(after.Name(a), stored) << a;
    }

    // Progress is sized to `kNameListDownloadSteps` but stops one short of it, and the done signal
    // fires exactly once.
    EXPECT_EQ(progress.maximum, kNameListDownloadSteps);
    EXPECT_EQ(progress.position, kNameListDownloadSteps - 1);
    EXPECT_EQ(progress.doneCalls, 1);

    // Read back: nothing is lost on the way there and back.
    DeviceRecord uploaded;
    RecordingProgress uploadProgress;
    UploadAll(Runner(), uploaded, uploadProgress);
    std::map<int, std::pair<QString, QString>> back;
    for (const NameEntry* item : NameListItems(uploaded))
        back[item->Address()] = {item->RoomNo(), item->OwnerName()};
    EXPECT_EQ(back[1], std::make_pair(QString("101"), QString("Alice")));
    // An empty room number reads back as a null QString, so it compares equal to `QString()`.
    EXPECT_EQ(back[2], std::make_pair(QString(), QString("NoRoom")));
    EXPECT_EQ(back[3], std::make_pair(QString("103"), QString()));
    EXPECT_EQ(back[32], std::make_pair(QString("132"), QString("Zed")));
}

TEST_F(OpsStationTest, UpdateQuestionAnswerDecidesOnlyTheUpdate) {
    StartStation(DeviceState::Defaults());
    DeviceRecord device;  // no complete entry: the list is still cleared
    for (const bool yes : {false, true}) {
        // `updateAllCount` is read fresh on each pass, so the second pass checks its own increment
        // and not the total.
        const int before = Station().State().updateAllCount;
        QString asked;
        RecordingProgress progress;
        EXPECT_EQ(DownloadNameListAndUpdate(Runner(), device, progress,
                                            [&](const QString& key) {
                                                asked = key;
                                                return yes;
                                            }),
                  yes);
        // The question is asked by its translation key; the lambda records that key and returns
        // the answer under test.
        EXPECT_EQ(asked, "APP_ConfirmUpdateNameListToFD");
        EXPECT_EQ(Station().State().updateAllCount, before + (yes ? 1 : 0));
        EXPECT_EQ(progress.position, kNameListDownloadSteps - 1);
        // The clear happens whatever the answer is, so all 32 names stay empty on both passes.
        for (int a = 1; a <= 32; ++a)
            EXPECT_TRUE(Station().State().Name(a).isEmpty());
    }
}

TEST_F(OpsStationTest, ButtonMapWithoutControlButtonsCarriesNoneInBytes33And34) {
    StartStation(DeviceState::Defaults());
    DeviceRecord device;
    device.SetNameListModel("2S04S12---");
    device.AddNameListItem(MakeEntry(3, "", "", 1, 4));
    device.AddNameListItem(MakeEntry(32, "", "", 2, 5));
    DownloadButtonMap(Runner(), device);

    const DeviceState after = Station().State();
    EXPECT_EQ(after.panelString, QByteArray("2S04S12---"));
    // The map has 34 bytes, one per user code at index code minus one. It holds 0x30 plus the last
    // argument given to `MakeEntry`, and 0xFF wherever no entry sits. User code 3 with 4 gives
    // index 2 = 0x34; user code 32 with 5 gives index 31 = 0x35.
    QByteArray expected(34, char(0xFF));
    expected[2] = char(0x34);
    expected[31] = char(0x35);
    EXPECT_EQ(after.buttonMap, expected);

    const QByteArray frame = Station().ReceivedRequests().back();
    // The 46 payload bytes are the two head bytes "02", the 10-byte panel string and the 34-byte
    // map. So payload index 44 is 2 + 10 + 32, which is map index 32: byte 33 counting from one.
    ASSERT_EQ(frame.size(), 4 + 46 + 2);
    EXPECT_EQ(frame.mid(4, 2), QByteArray("02"));
    EXPECT_EQ(quint8(frame.at(4 + 44)), 0xFF);  // byte 33 of the map
    EXPECT_EQ(quint8(frame.at(4 + 45)), 0xFF);  // byte 34 of the map
}

TEST_F(OpsStationTest, UploadThenDownloadLeavesTheStationUnchanged) {
    DeviceState state = DeviceState::Defaults();
    state.params = StationParams{600, 6, 10, 600, 99, 0, 2, 1, 3};
    state.projectName = "Round Trip";
    state.deviceName = "Block C";
    state.Name(32) = "[3201]Last";
    state.buttonMap[31] = char(0x30 + 12);  // user code 32 on the first extension button
    state.buttonMap[32] = char(0x30 + 13);
    state.buttonMap[33] = char(0x30 + 14);
    StartStation(state);

    // With the update answered "no", `updateAllCount` is left alone. The whole `DeviceState`
    // compared below must therefore match field for field, including the three extension-button
    // bytes of user code 32.
    UploadThenDownloadAll(Runner(), false);

    EXPECT_EQ(Station().State(), state);
}

TEST_F(OpsStationTest, FailedEntryStopsTheNameListDownload) {
    StartStation(DeviceState::Defaults());
    DeviceRecord device;
    for (int a = 1; a <= 5; ++a)
        device.AddNameListItem(MakeEntry(a, QString::number(a), "N"));
    // 0x35, then entries 1 and 2 go through; the station stops acknowledging before entry 3.
    beforeExchange = [this](int n) {
        // Once acknowledgements stop, 100 dropped acks outlast any retries of entry 3, so that
        // entry cannot succeed.
        if (n == 3)
            Station().UpdateFaults([](SimFaults& f) { f.dropAcks = 100; });
    };
    RecordingProgress progress;
    bool asked = false;
    try {
        DownloadNameListAndUpdate(Runner(), device, progress, [&](const QString&) {
            asked = true;
            return true;
        });
        // `FAIL` rather than `ADD_FAILURE`: if the download returns, the later checks on the
        // failure text mean nothing.
        FAIL() << "the download went through";
    } catch (const OpFailure& failure) {
        // The message goes on to say what the station now holds.
        EXPECT_EQ(failure.Text(),
                  "Download failed,Please try again! Written: clearing of the name list, name "
                  "entries 1-2. Not confirmed (the station may or may not have taken it): name "
                  "entry 3. Not written: name entries 4-5. The station's name list was cleared "
                  "first: it holds only the name entries written.");
    }
    // A failed entry stops the operation before the update question, so the update is never
    // triggered on a partial list.
    EXPECT_FALSE(asked);
    const DeviceState after = Station().State();
    EXPECT_EQ(after.Name(1), QByteArray("[1]N"));
    EXPECT_EQ(after.Name(2), QByteArray("[2]N"));
    // Entry 3 was never acknowledged and is left empty here, although the failure text calls it
    // not confirmed.
    EXPECT_TRUE(after.Name(3).isEmpty());
    // Four exchanges are the clear and entries 1 to 3; nothing is sent after the failure, not even
    // entries 4 and 5.
    EXPECT_EQ(exchanges, 4);
}

TEST_F(OpsStationTest, ParametersGoOutAsTheStationReadsThem) {
    // A blank station makes every stored parameter come from this download.
    StartStation(DeviceState::Blank());
    DeviceRecord device;
    device.SetParams(SampleParams());  // 120, 41, 45, 91, 7, 0, 2, 1, 3
    DownloadParameters(Runner(), device);
    const QByteArray frame = Station().ReceivedRequests().back();
    EXPECT_EQ(quint8(frame.at(1)), 0x30);
    // The 14 payload bytes are compared raw, starting right after the four leading frame bytes.
    EXPECT_EQ(frame.mid(4, 14), QByteArray::fromHex("3131503071307530C13730323133"));
    EXPECT_EQ(Station().State().params, (StationParams{120, 41, 45, 91, 7, 0, 2, 1, 3}));

    // Only fields 1, 7 and 9 of the parameters change. The stored values become 600, 41, 45, 91,
    // 7, 0, 3, 1, 4, which shows each field is sent to its own position.
    device.Params().monTime = 600;
    device.Params().ringNum = 4;
    device.Params().monUnlock = 3;
    DownloadParameters(Runner(), device);
    const StationParams params = Station().State().params;
    EXPECT_EQ(params, (StationParams{600, 41, 45, 91, 7, 0, 3, 1, 4}));
}

TEST_F(OpsStationTest, EveryExchangeCarriesItsCallerSettings) {
    StartStation(DeviceState::Defaults());
    // Answering "yes" makes the final 0x38 exchange happen, so every row of the table below can be
    // met.
    UploadThenDownloadAll(Runner(), true);

    struct Expected {
        quint8 code;
        char frameType;  // 0x33 / 0x36 only
        int timeOut;
        bool wantReply;
    };
    const Expected table[] = {
        {0x31, 0, 2000, true},    {0xC0, 0, 2000, true},    {0x36, '0', 2000, true},
        {0x36, '1', 2000, true},  {0x36, '2', 2000, true},  {0x34, 0, 2000, true},
        {0x36, '3', 2000, true},  {0x30, 0, 2000, false},   {0x33, '0', 2000, false},
        {0x33, '1', 2000, false}, {0x33, '2', 5000, false}, {0x35, 0, 5000, false},
        {0x33, '3', 5000, false}, {0x38, 0, 500, false},
    };
    ASSERT_FALSE(sent.empty());
    for (const Sent& s : sent) {
        // Only 0x33 and 0x36 are told apart by frame type, read from head byte 1. Other codes
        // match table rows whose frameType is 0.
        const char frameType = (s.code == 0x33 || s.code == 0x36) ? s.head.at(1) : 0;
        const Expected* match = nullptr;
        for (const Expected& e : table) {
            // The whole table is scanned and the last match is kept. Each code and frame-type pair
            // appears once, so at most one row can match.
            if (e.code == s.code && e.frameType == frameType)
                match = &e;
        }
        ASSERT_NE(match, nullptr) << int(s.code);
        EXPECT_EQ(s.timeOut, match->timeOut) << int(s.code) << " " << frameType;
        EXPECT_EQ(s.wantReply, match->wantReply) << int(s.code) << " " << frameType;
    }
    // The parameters go out with version "1", everything else with "0" (0x38 has no payload).
    for (const Sent& s : sent) {
        // 0x38 carries no head at all, so reading `head.at(0)` from it would be out of range.
        if (s.code == 0x38)
            EXPECT_TRUE(s.head.isEmpty());
        else
            EXPECT_EQ(s.head.at(0), s.code == 0x30 ? '1' : '0') << int(s.code);
    }
}

// Parameters outside what the parameter page offers (a hand-edited or damaged device file, or a
// station that reported nonsense) are refused before anything is sent.
TEST_F(OpsStationTest, ParametersOutsideTheirRangesAreRefusedUnsent) {
    StartStation(DeviceState::Defaults());
    const StationParams before = Station().State().params;
    struct Case {
        const char* what;
        int StationParams::*field;
        int value;
    };
    const Case cases[] = {
        {"Monitor Timing", &StationParams::monTime, 5},
        {"Monitor Timing", &StationParams::monTime, 601},
        {"Camera Switch Timing", &StationParams::cameraSwitchTime, 0},
        {"Wait Timing", &StationParams::waitTime, 9},
        {"Talk Timing", &StationParams::talkTime, 601},
        {"Unlock Timing", &StationParams::unlockTime, 0},
        {"Unlock Timing", &StationParams::unlockTime, 100},
        {"Mon Speak", &StationParams::monSpeak, 2},
        {"Mon Unlock", &StationParams::monUnlock, -1},
        {"Mon Unlock", &StationParams::monUnlock, 4},
        {"Unlock Relay", &StationParams::unlockRelay, 2},
        {"Ring Numbers", &StationParams::ringNum, 0},
        {"Ring Numbers", &StationParams::ringNum, 5},
    };
    for (const Case& c : cases) {
        // The trace names the field and value, so a failure points to the case that let a request
        // through.
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.value));
        DeviceRecord device;
        // Each case starts from a fresh record, so only the one field under test is out of range.
        device.Params().*c.field = c.value;
        try {
            DownloadParameters(Runner(), device);
            ADD_FAILURE() << "sent";
        } catch (const OpFailure& failure) {
            // A fault of the data, not of the bus: no "try again", the field and its range.
            EXPECT_FALSE(failure.Text().contains("try again")) << failure.Text().toStdString();
            // The message must contain the field's label and the refused value, followed by " (".
            // A value of 601 for Monitor Timing, for example, must appear as "Monitor Timing: 601
            // (".
            EXPECT_TRUE(
                failure.Text().contains(QStringLiteral("%1: %2 (").arg(c.what).arg(c.value)))
                << failure.Text().toStdString();
        }
    }
    // The ranges are checked before anything reaches the bus, so the station received no request
    // in any case and kept its parameters.
    EXPECT_TRUE(Station().ReceivedRequests().empty());
    EXPECT_EQ(Station().State().params, before);
}
