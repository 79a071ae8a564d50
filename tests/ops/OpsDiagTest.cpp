// Online Check, Diagnose and the bus trace against the simulated door station.

#include "ops/BusLink.h"
#include <QThread>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "link/CommThread.h"
#include "link/TraceCommands.h"
#include "ops/DiagnosticOps.h"
#include "ops/OpCancelled.h"
#include "ops/TraceOps.h"
#include "ops/TraceRows.h"
#include "support/SampleRecord.h"
#include "support/StationFixture.h"

namespace {

using Kind = MonitorCheckKind;
using State = MonitorState;

// Fixture on the simulated station. Check runs one monitor check through the base fixture's runner
// and records into progress. Each detect-device switch goes into detectDev. `sent` is not declared
// here; it holds every request the station received.
class DiagTest : public OpsStationTest {
protected:
    // No row sink is passed, so rows come only from the returned vector. Each call appends one
    // false and then one true to detectDev, as the tests' expectations show.
    std::vector<MonitorCheckRow> Check(Kind kind, int start, int end,
                                       const UserCodeNames& names = {}) {
        return RunMonitorCheck(Runner(), kind, start, end, names, progress,
                               [this](bool on) { detectDev.push_back(on); });
    }
    // The monitor addresses the requests carried (P1 - 0x30).
    std::vector<int> SentAddresses() const {
        std::vector<int> addresses;
        for (const Sent& s : sent)
            addresses.push_back(s.head.size() > 1 ? s.head.at(1) - 0x30 : -1);
        return addresses;
    }

    // Records the maximum, the position and the number of done calls, and can cancel at a chosen
    // call.
    RecordingProgress progress;
    // One element per call of the detect-device callback, in call order.
    std::vector<bool> detectDev;
};

// Reduces rows to their online states so one EXPECT can compare a whole check.
std::vector<State> States(const std::vector<MonitorCheckRow>& rows) {
    std::vector<State> states;
    for (const MonitorCheckRow& row : rows)
        states.push_back(row.online);
    return states;
}

TEST_F(DiagTest, UserCode32IsSentAsAddress0AndGivesRow32WithItsName) {
    DeviceState state = DeviceState::Blank();
    // Monitor 32 is present with both raw voltages set, so both kinds of check answer Online.
    state.Monitor(32) = SimMonitor{true, 655, 600};
    StartStation(state);
    DeviceRecord device;
    device.AddNameListItem(MakeEntry(32, QStringLiteral("0908"), QStringLiteral("Young")));

    for (Kind kind : {Kind::OnlineCheck, Kind::Diagnose}) {
        // Cleared for each kind so sent[0] is the request of this kind only.
        sent.clear();
        const auto rows = Check(kind, 32, 32, NamesOfDevice(device));
        ASSERT_EQ(sent.size(), 1u);
        // The online check uses request class 0x95 and diagnose uses 0x97. Both wait for a reply
        // with the same check time-out.
        EXPECT_EQ(sent[0].code, kind == Kind::OnlineCheck ? 0x95 : 0x97);
        EXPECT_EQ(sent[0].head, QByteArray("00"));
        EXPECT_EQ(sent[0].timeOut, kMonitorCheckTimeOutMs);
        EXPECT_TRUE(sent[0].wantReply);
        ASSERT_EQ(rows.size(), 1u);
        // The request carried address 0, yet the row shows 32 as both address and DIP value. The
        // name-list entry fills in the room number and name.
        EXPECT_EQ(rows[0].Address(), QStringLiteral("32"));
        EXPECT_EQ(rows[0].DipValue(), QStringLiteral("32"));
        EXPECT_EQ(rows[0].roomNo, QStringLiteral("0908"));
        EXPECT_EQ(rows[0].name, QStringLiteral("Young"));
        EXPECT_EQ(rows[0].online, State::Online);
    }
    // Two checks ran, so there are two off/on pairs.
    EXPECT_EQ(detectDev, (std::vector<bool>{false, true, false, true}));
}

TEST_F(DiagTest, StartAboveEndSendsNothing) {
    StartStation(DeviceState::Defaults());
    // Start 9 above end 8 is an empty range: no rows and no requests.
    EXPECT_TRUE(Check(Kind::Diagnose, 9, 8).empty());
    EXPECT_TRUE(sent.empty());
    // An empty range still sets a maximum of 0 and ends the progress once. Detect device is still
    // switched off and restored.
    EXPECT_EQ(progress.maximum, 0);
    EXPECT_EQ(progress.doneCalls, 1);
    EXPECT_EQ(detectDev, (std::vector<bool>{false, true}));
}

TEST_F(DiagTest, DefaultStationGivesOnlineOfflineAndErrorRowsInOneCheck) {
    StartStation(DeviceState::Defaults());
    // The row sink is called once per user code, in order, before RunMonitorCheck returns.
    std::vector<int> seen;
    const auto rows =
        RunMonitorCheck(Runner(), Kind::OnlineCheck, 1, 8, {}, progress, {},
                        [&](const MonitorCheckRow& r) { seen.push_back(r.userCode); });
    // Every user code in the range is asked, including those after the offline and error rows.
    EXPECT_EQ(SentAddresses(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // 5 offline, 7 answered with a reply too short to read.
    EXPECT_EQ(States(rows),
              (std::vector<State>{State::Online, State::Online, State::Online, State::Online,
                                  State::Offline, State::Online, State::Error, State::Online}));
    // The address is zero-padded to two digits; the DIP value is not.
    EXPECT_EQ(rows[0].Address(), QStringLiteral("01"));
    EXPECT_EQ(rows[0].DipValue(), QStringLiteral("1"));
    EXPECT_FALSE(rows[0].workVoltage.has_value());  // an online check reads no voltages
    EXPECT_EQ(progress.maximum, 8);
    EXPECT_EQ(progress.position, 8);
    EXPECT_EQ(progress.doneCalls, 1);
}

TEST_F(DiagTest, DiagnoseReadsVoltagesOfOnlineMonitorsOnly) {
    DeviceState state = DeviceState::Blank();
    state.Monitor(1) = SimMonitor{true, 655, 128};  // working 2.475 V exactly
    state.Monitor(3) = SimMonitor{true, 0, 600};    // standby not measured
    // A garbled answer gives an Error row without voltages, even though the monitor is present.
    state.Monitor(4) = SimMonitor{true, 640, 600, SimMonitorAnswer::Garbled};
    StartStation(state);
    // Monitor 2 is left blank in the state, hence its Offline row.
    const auto rows = Check(Kind::Diagnose, 1, 4);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(States(rows),
              (std::vector<State>{State::Online, State::Offline, State::Online, State::Error}));
    EXPECT_DOUBLE_EQ(rows[0].standbyVoltage.value_or(-9), 20.04);
    // The stored value is already rounded to two decimals: 2.475 V becomes 2.48.
    EXPECT_DOUBLE_EQ(rows[0].workVoltage.value_or(-9), 2.48);
    EXPECT_FALSE(rows[1].standbyVoltage || rows[1].workVoltage);
    EXPECT_DOUBLE_EQ(rows[2].standbyVoltage.value_or(-9), 0.0);
    EXPECT_DOUBLE_EQ(rows[2].workVoltage.value_or(-9), 18.24);
    EXPECT_FALSE(rows[3].standbyVoltage || rows[3].workVoltage);

    // One header line, then one line per row: 4 rows give 5 lines.
    const QStringList lines = MonitorCheckExportLines(Kind::Diagnose, rows);
    ASSERT_EQ(lines.size(), 5);
    // Field order is address, room number, name, work voltage, standby voltage, state. Room and
    // name are empty because no names were passed.
    EXPECT_EQ(lines[1], QStringLiteral("01\t\t\t2.48\t20.04\tOnline"));
    EXPECT_EQ(lines[2], QStringLiteral("02\t\t\t\t\tOffline"));
    EXPECT_EQ(lines[3], QStringLiteral("03\t\t\t18.24\t\tOnline"));  // 0 V shows empty
    EXPECT_EQ(lines[4], QStringLiteral("04\t\t\t\t\tError"));
}

TEST_F(DiagTest, SilentMonitorAndQuietStationGiveErrorRowsAndTheCheckGoesOn) {
    DeviceState state = DeviceState::Blank();
    for (int a = 1; a <= 5; ++a)
        state.Monitor(a) = SimMonitor{true, 600, 600};
    // Only monitor 2 is silent. Its time-out becomes an Error row and the check goes on to user
    // code 3.
    state.Monitor(2).answer = SimMonitorAnswer::Silent;
    StartStation(state);
    EXPECT_EQ(States(Check(Kind::OnlineCheck, 1, 3)),
              (std::vector<State>{State::Online, State::Error, State::Online}));

    // The station stops answering after user code 4: every later user code is an error row.
    Station().UpdateFaults([](SimFaults& f) { f.quietAfterCode = 0x97; });
    sent.clear();
    EXPECT_EQ(States(Check(Kind::Diagnose, 4, 5)),
              (std::vector<State>{State::Online, State::Error}));
    // User code 5 was still sent: an unanswered request does not end the check.
    EXPECT_EQ(SentAddresses(), (std::vector<int>{4, 5}));
    // Two checks gave two off/on pairs.
    EXPECT_EQ(detectDev, (std::vector<bool>{false, true, false, true}));
}

TEST_F(DiagTest, AnAbortInTheRowSinkStillRestoresDetectDevAndEndsTheProgress) {
    StartStation(DeviceState::Defaults());
    // The sink's exception is not caught by RunMonitorCheck; it reaches the caller.
    EXPECT_THROW(RunMonitorCheck(
                     Runner(), Kind::OnlineCheck, 1, 8, {}, progress,
                     [this](bool on) { detectDev.push_back(on); },
                     [](const MonitorCheckRow& row) {
                         if (row.userCode == 2)
                             throw std::runtime_error("table failed");
                     }),
                 std::runtime_error);
    // The sink throws on the row of user code 2, so only user codes 1 and 2 were asked.
    EXPECT_EQ(sent.size(), 2u);
    // Detect device is back on and the progress is ended even though the check ended by an
    // exception.
    EXPECT_EQ(detectDev, (std::vector<bool>{false, true}));
    EXPECT_EQ(progress.doneCalls, 1);
}

// A cancel seen during a step stops the check before the next user code; seen during the last
// one, the check is complete and stands.
TEST_F(DiagTest, CancelStopsBeforeTheNextUserCodeAndSaysHowManyWereChecked) {
    StartStation(DeviceState::Defaults());
    std::vector<int> seen;
    progress.cancelAtCall = 4;  // position 0, then the rows of user codes 1 to 3
    try {
        RunMonitorCheck(
            Runner(), Kind::Diagnose, 1, 8, {}, progress,
            [this](bool on) { detectDev.push_back(on); },
            [&](const MonitorCheckRow& row) { seen.push_back(row.userCode); });
        // Reaching this line means the cancel was not honoured.
        FAIL() << "the check ran to its end";
    } catch (const OpCancelled& cancelled) {
        EXPECT_EQ(cancelled.LanguageKey(), "APP_MonitorCheckCancelled");
        // done counts the user codes whose rows were delivered before the cancel; total is the
        // whole range 1 to 8.
        EXPECT_EQ(cancelled.done, 3);
        EXPECT_EQ(cancelled.total, 8);
        EXPECT_EQ(cancelled.Text(),
                  "Cancelled: 3 of 8 user codes were checked; the others were "
                  "not checked.");
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    // No request is sent after user code 3.
    EXPECT_EQ(SentAddresses(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(detectDev, (std::vector<bool>{false, true}));
    EXPECT_EQ(progress.doneCalls, 1);

    sent.clear();
    RecordingProgress late;
    late.cancelAtCall = 3;  // during the row of user code 2, the last one asked for
    // No exception here: a cancel seen during the last user code leaves the complete result, which
    // is returned normally.
    const auto rows = RunMonitorCheck(Runner(), Kind::OnlineCheck, 1, 2, {}, late, {});
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(SentAddresses(), (std::vector<int>{1, 2}));
}

// The trace against the station, through a bus link with a capture list of its own.
class TraceTest : public ::testing::Test {
protected:
    // The station is started before its device path is handed to SetPort. The test waits up to 10
    // s for the link before building the trace link and the sink that appends each batch to rows.
    void SetUp() override {
        QString error;
        // With an interval of 0, frames appear only through InjectTrace, so each test controls how
        // many there are.
        station.SetTraceInterval(0);  // trace frames only when injected
        ASSERT_TRUE(station.Start(&error)) << error.toStdString();
        bus.SetPort(1, 9615, station.DevicePath());
        bus.Start();
        ASSERT_TRUE(bus.WaitForLink(std::chrono::seconds(10), &error, true)) << error.toStdString();
        link = BusTraceLink(bus);
        sink = [this](const TraceRecords& records) { rows.Append(records); };
    }
    void TearDown() override {
        // The bus is stopped before the station it talks to.
        bus.Stop();
        station.Stop();
    }
    // Injects frames and waits until the thread has captured them all.
    void InjectAndWait(const std::vector<QByteArray>& payloads) {
        for (const QByteArray& p : payloads)
            station.InjectTrace(p);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Frames are pulled off the bus as they arrive until as many as were injected are held.
        // After 10 s the assertion fires, which returns from this helper only.
        while (pending.size() < payloads.size()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "trace frames missing";
            for (auto& r : bus.TakeTraceFrames())
                pending.push_back(std::move(r));
            // A short sleep so the poll does not spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Back into the capture list, in order, as if the page's timer had not run yet.
        for (auto& r : pending)
            shared.AppendTraceFrame(std::move(r));
        // Emptied so the next call counts from zero.
        pending.clear();
    }

    SimulatedDoorStation station{DeviceState::Defaults()};
    CommShared shared;
    BusLink bus{shared};
    TraceLink link;
    TraceBatchSink sink;
    TraceRowStore rows;
    // Frames taken off the bus but not yet put back into the capture list.
    TraceRecords pending;
};

TEST_F(TraceTest, StartCollectsStopKeepsTheLastRecordsAndNumberingGoesOn) {
    StartTrace(link);
    // StartTrace sends request class 0x90 to the station.
    EXPECT_TRUE(station.WaitForRequest(0x90, 2000));
    EXPECT_TRUE(bus.Tracing());
    InjectAndWait({QByteArray::fromHex("3030050131"
                                       "0AFF"),
                   QByteArray::fromHex("30310105")});
    // Drain hands the two captured frames to the sink and returns their number.
    EXPECT_EQ(DrainTraceFrames(link, sink), 2);
    InjectAndWait({QByteArray::fromHex("30300A0021")});
    // The last record is still in the capture list when Stop is pressed: it reaches the table.
    ASSERT_TRUE(StopTrace(link, sink));
    EXPECT_FALSE(bus.Tracing());
    // Stop sends request class 0x92, after which the station's tracing flag is off.
    EXPECT_TRUE(station.WaitForRequest(0x92, 2000));
    EXPECT_FALSE(station.State().tracing);
    ASSERT_EQ(rows.Size(), 3);
    // mid(2) skips the number and time columns.
    EXPECT_EQ(TraceRowFields(rows.At(0)).mid(2),
              (QStringList{"Success", "05", "01", "31", "0AFF"}));
    // The second, shorter frame shows as Test with empty address, code and data fields.
    EXPECT_EQ(TraceRowFields(rows.At(1)).mid(2), (QStringList{"Test", "", "", "", ""}));
    EXPECT_EQ(rows.At(2).code, QStringLiteral("21"));

    // A second Start keeps the rows and goes on numbering.
    StartTrace(link);
    InjectAndWait({QByteArray::fromHex("30300B0022")});
    ASSERT_TRUE(StopTrace(link, sink));
    ASSERT_EQ(rows.Size(), 4);
    // The new row continues from number 3 rather than restarting at 1.
    EXPECT_EQ(rows.At(3).no, 4);
}

TEST_F(TraceTest, FailedStopStopsCollectingAndKeepsWhatWasCaptured) {
    StartTrace(link);
    InjectAndWait({QByteArray::fromHex("30300B0022")});
    // The station refuses to acknowledge, so the stop request fails.
    station.UpdateFaults([](SimFaults& f) { f.refuseAck = true; });
    EXPECT_FALSE(StopTrace(link, sink));
    // The bus has stopped tracing anyway, since that step comes before the stop request.
    EXPECT_FALSE(bus.Tracing());
    // The row captured before the failed stop is kept.
    EXPECT_EQ(rows.Size(), 1);
    // Frames after the failed stop are no longer collected.
    station.InjectTrace(QByteArray::fromHex("30300C0023"));
    EXPECT_TRUE(station.WaitForRequest(0x92, 2000));
    // Gives the bus time to capture the injected frame if it were still collecting, so the zero
    // below is meaningful.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(DrainTraceFrames(link, sink), 0);
    station.ClearFaults();
    // Once the faults are cleared, a second stop succeeds and adds no rows.
    EXPECT_TRUE(StopTrace(link, sink));
    EXPECT_EQ(rows.Size(), 1);
}

}  // namespace
