// The communication thread against a scripted station in memory: retries, time-outs,
// link detection, tracing and the traffic log.

#include "FakeStationCases.h"
#include "FakeStationPort.h"
#include "ThreadFixture.h"
#include "link/CommThread.h"
#include "link/Frame.h"
#include "link/InfoCommands.h"
#include "link/TraceCommands.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs each test against an in-memory fake station whose port the communication thread owns.
class CommThreadTest : public ThreadTest {
protected:
    void SetUp() override {
        auto port = std::make_unique<FakeStationPort>();
        // The raw pointer is taken before the move, since port is empty afterwards; the test
        // drives faults and reads counters through it.
        station = port.get();
        MakeThread(std::move(port));
    }

    FakeStationPort* station = nullptr;
};

TEST_F(CommThreadTest, StartUpAnnouncesTheStationOnce) {
    station->SetModel("KV450-A1");
    StartLinked();
    EXPECT_TRUE(thread->Connected());
    EXPECT_TRUE(thread->IsRunning());
    EXPECT_EQ(thread->DeviceType(), QStringLiteral("KV450-A1"));
    // The model request went out exactly once during start-up.
    EXPECT_EQ(station->Transmissions(kModelCode), 1);
    // Two more link checks later the station is still the same one.
    const int polls = station->PollBytes();
    // Waiting for two more poll bytes lets two link checks pass; the model must not be announced
    // again because the link never broke.
    ASSERT_TRUE(WaitUntil([&] { return station->PollBytes() >= polls + 2; }));
    EXPECT_EQ(ModelCount(), 1);
    EXPECT_EQ(models.front(), QStringLiteral("KV450-A1"));
    // Stop ends the thread and also clears Connected.
    thread->Stop();
    EXPECT_FALSE(thread->IsRunning());
    EXPECT_FALSE(thread->Connected());
}

// Entries 1 and 29 present and 2 absent are what the fake station's reply carries; the request is
// transmitted once.
TEST_F(CommThreadTest, ReplyWithDoubledBytesReachesTheCaller) {
    StartLinked();
    Request34ReadNameIndex request;
    request.SetWantReturnData(true);
    request.DoPacking();
    const ExchangeResult result = thread->ExecuteCommand(request);
    ASSERT_TRUE(result.succeeded);
    EXPECT_FALSE(result.timedOut);
    EXPECT_TRUE(result.errorText.isEmpty());
    const auto* reply = ReplyAs<Reply34NameIndex>(result.reply);
    ASSERT_NE(reply, nullptr);
    EXPECT_TRUE(reply->HasNameEntry(1));
    EXPECT_TRUE(reply->HasNameEntry(29));
    EXPECT_FALSE(reply->HasNameEntry(2));
    EXPECT_EQ(station->Transmissions(0x34), 1);
    // The reply was acknowledged (the model reply was too).
    EXPECT_TRUE(WaitUntil([&] { return station->PcAcks() == 2; }));
}

// Transmission counts and outcomes under the station's faults.
TEST_F(CommThreadTest, RetriesAndTimeOuts) {
    StartLinked();
    // Each scripted case sets station faults, sends one model request with its own time-out and
    // reply wish, and checks the outcome and the number of transmissions it took.
    for (const FakeStationCase& c : FakeStationRetryCases()) {
        SCOPED_TRACE(c.name);
        station->SetFaults(c.faults);
        // Transmissions accumulate over the cases, so each case counts only its own difference
        // from this reading.
        const int before = station->Transmissions(kModelCode);
        Request37ReadModel request;
        request.SetWantReturnData(c.wantReply);
        request.SetTimeOutLen(c.timeOut);
        request.DoPacking();
        const ExchangeResult result = thread->ExecuteCommand(request);
        EXPECT_EQ(result.succeeded, c.succeeds);
        // In every case a failure is a time-out and a success is not.
        EXPECT_EQ(result.timedOut, !c.succeeds);
        EXPECT_EQ(station->Transmissions(kModelCode) - before, c.transmissions);
        if (c.succeeds && c.wantReply) {
            const auto* reply = ReplyAs<Reply37Model>(result.reply);
            ASSERT_NE(reply, nullptr);
            EXPECT_EQ(reply->Model(), QStringLiteral("KV450-TEST"));
        } else {
            // A reply pointer is set only when the command succeeded and a reply was wanted.
            EXPECT_EQ(result.reply, nullptr);
        }
        // Faults are cleared so the next case starts from a healthy station.
        station->SetFaults({});
    }
    EXPECT_EQ(ModelCount(), 1);  // the link held throughout
}

// With no ready byte the thread keeps polling but the frame is never put on the line, and the
// command ends by its 300 ms time-out.
TEST_F(CommThreadTest, NoReadyByteTimesOutWithoutTransmission) {
    StartLinked();
    station->SetFaults({.noReadyByte = true});
    Request37ReadModel request;
    request.SetWantReturnData(true);
    request.SetTimeOutLen(300);
    request.DoPacking();
    const int before = station->Transmissions(kModelCode);
    const int pollsBefore = station->PollBytes();
    const ExchangeResult result = thread->ExecuteCommand(request);
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(station->Transmissions(kModelCode), before);
    EXPECT_GT(station->PollBytes(), pollsBefore);  // it asked, nobody was ready
}

// Started without a linked station, the thread is given five poll bytes to show no station
// answers; the command is then never sent and no model is announced.
TEST_F(CommThreadTest, CommandWithoutStationIsNeverSent) {
    station->SetFaults({.noReadyByte = true});
    thread->Start();
    ASSERT_TRUE(WaitUntil([&] { return station->PollBytes() >= 5; }));
    EXPECT_FALSE(thread->DeviceLinked());
    Request37ReadModel request;
    request.SetTimeOutLen(200);
    request.DoPacking();
    const ExchangeResult result = thread->ExecuteCommand(request);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(station->Transmissions(kModelCode), 0);
    EXPECT_EQ(ModelCount(), 0);
}

// While tracing, incoming trace frames are collected in arrival order, periodic link checks stop,
// and a command still gets exactly one poll byte before it.
TEST_F(CommThreadTest, TracingCollectsFramesInOrderWithoutPolling) {
    StartLinked();
    thread->SetTracing(true);
    auto trace = [](char srcAddr) {
        return StuffedFrame(kTraceCode, QByteArray("00") + srcAddr + QByteArray::fromHex("0231AA"));
    };
    // collected lives across calls of take, which drains whatever TakeTraceFrames holds and
    // returns the running total.
    auto collected = std::make_shared<std::vector<std::unique_ptr<Reply91TraceFrame>>>();
    auto take = [&] {
        for (auto& f : thread->TakeTraceFrames()) {
            collected->push_back(std::move(f));
        }
        return collected->size();
    };
    // Once the first record is in, no link check of the old setting can still be running.
    station->Inject(trace(0x01));
    ASSERT_TRUE(WaitUntil([&] { return take() == 1; }));
    const int polls = station->PollBytes();
    std::this_thread::sleep_for(1200ms);  // more than two link-check intervals
    station->Inject(trace(0x02) + trace(0x03));
    ASSERT_TRUE(WaitUntil([&] { return take() == 3; }));
    // An unchanged poll count after more than two intervals shows no link check ran while tracing.
    EXPECT_EQ(station->PollBytes(), polls);
    // The source address byte reads back as two hexadecimal characters, so 0x01 becomes "01".
    EXPECT_EQ((*collected)[0]->SrcAddr(), QStringLiteral("01"));
    EXPECT_EQ((*collected)[1]->SrcAddr(), QStringLiteral("02"));
    EXPECT_EQ((*collected)[2]->SrcAddr(), QStringLiteral("03"));
    EXPECT_EQ(station->PcAcks(), 1);  // trace records are not acknowledged (the model reply is)

    // Commands still go through, each after its own poll byte.
    Request92StopTrace stop;
    stop.SetTimeOutLen(500);
    stop.DoPacking();
    EXPECT_TRUE(thread->ExecuteCommand(stop).succeeded);
    EXPECT_EQ(station->PollBytes(), polls + 1);

    // Without tracing, records are dropped.
    thread->SetTracing(false);
    // Frames collected before tracing was switched off are dropped here, so the later empty result
    // concerns only the injected record.
    thread->ClearTraceFrames();
    station->Inject(trace(0x04));
    const int acks = station->PcAcks();
    Request37ReadModel probe;  // an exchange after the record proves it was read
    probe.SetWantReturnData(true);
    probe.DoPacking();
    EXPECT_TRUE(thread->ExecuteCommand(probe).succeeded);
    // The single new acknowledgement belongs to the probe's reply; the trace record got none.
    EXPECT_TRUE(WaitUntil([&] { return station->PcAcks() == acks + 1; }));
    EXPECT_TRUE(thread->TakeTraceFrames().empty());
}

// When the port disappears both Connected and DeviceLinked fall and PortError is set; once it
// returns the port is opened a second time and the new model is announced.
TEST_F(CommThreadTest, VanishedPortIsReopenedAndTheStationAnnouncedAgain) {
    StartLinked();
    station->SetPresent(false);
    ASSERT_TRUE(WaitUntil([&] { return !thread->Connected() && !thread->DeviceLinked(); }));
    EXPECT_FALSE(thread->PortError().isEmpty());
    // A command while the port is gone ends by its time-out.
    Request37ReadModel request;
    request.SetTimeOutLen(150);
    request.DoPacking();
    // With the port gone the command can only end by its 150 ms time-out.
    EXPECT_TRUE(thread->ExecuteCommand(request).timedOut);

    station->SetModel("KV450-B2");
    station->SetPresent(true);
    ASSERT_TRUE(WaitUntil([&] { return ModelCount() == 2 && thread->DeviceLinked(); }));
    EXPECT_TRUE(thread->Connected());
    EXPECT_EQ(models.back(), QStringLiteral("KV450-B2"));
    EXPECT_EQ(thread->DeviceType(), QStringLiteral("KV450-B2"));
    EXPECT_EQ(station->Opens(), 2);
}

// Here the port stays open and only the station falls silent, so Connected holds while the link is
// lost, and the model is announced a second time once the station answers again.
TEST_F(CommThreadTest, LostLinkIsFoundAgain) {
    StartLinked();
    station->SetFaults({.noReadyByte = true});
    ASSERT_TRUE(WaitUntil([&] { return !thread->DeviceLinked(); }));
    EXPECT_TRUE(thread->Connected());
    station->SetFaults({});
    ASSERT_TRUE(WaitUntil([&] { return ModelCount() == 2; }));
}

// A station found again while a command's reply is awaited is asked for its model only
// after that reply.
TEST_F(CommThreadTest, NewLinkWaitsForTheAwaitedReply) {
    StartLinked();
    station->SetFaults({.noReadyByte = true});
    ASSERT_TRUE(WaitUntil([&] { return !thread->DeviceLinked(); }));
    const int modelRequests = station->Transmissions(kModelCode);
    // ExecuteCommand returns only with its outcome, so it runs on its own thread while the test
    // changes the station's faults.
    auto outcome = std::async(std::launch::async, [&] {
        Request34ReadNameIndex request;
        request.SetWantReturnData(true);
        request.SetTimeOutLen(3000);
        request.DoPacking();
        return thread->ExecuteCommand(request);
    });
    // The command is placed while no station answers; it goes out once the link is back.
    station->SetFaults({.holdReplies = true});
    // With replies held the station receives the command but does not answer, leaving its reply
    // pending while the link is new.
    ASSERT_TRUE(WaitUntil([&] { return station->Transmissions(0x34) == 1; }));
    std::this_thread::sleep_for(300ms);  // several cycles with the new link pending
    // No model request may go out while the command's reply is still awaited.
    EXPECT_EQ(station->Transmissions(kModelCode), modelRequests);
    station->SetFaults({});
    station->ReleaseReplies();
    const ExchangeResult result = outcome.get();
    EXPECT_TRUE(result.succeeded);
    EXPECT_NE(ReplyAs<Reply34NameIndex>(result.reply), nullptr);
    // The second announcement follows only after the held reply was released and delivered.
    ASSERT_TRUE(WaitUntil([&] { return ModelCount() == 2; }));
}

TEST_F(CommThreadTest, LogLinesHaveTickAndHexadecimalBytes) {
    StartLinked();
    const QStringList lines = thread->TakeLogLines();
    const QRegularExpression format(QStringLiteral("^[0-9]+:   [0-9A-F]+$"));
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
        EXPECT_TRUE(format.match(line).hasMatch()) << line.toStdString();
    }
    auto logged = [&](const char* hex) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            return line.endsWith(QStringLiteral(":   ") + QLatin1String(hex));
        });
    };
    EXPECT_TRUE(logged("0A"));
    EXPECT_TRUE(logged("0B"));
    EXPECT_TRUE(logged("0237303130CA03"));  // model request
    EXPECT_TRUE(logged("02B03031304303"));  // acknowledgement
    EXPECT_TRUE(logged("02B13031304403"));  // PC acknowledgement of the model reply

    // After logging is switched off and the queue drained, a fresh poll byte must add no line.
    thread->SetWriteLog(false);
    thread->TakeLogLines();
    const int polls = station->PollBytes();
    ASSERT_TRUE(WaitUntil([&] { return station->PollBytes() > polls; }));
    EXPECT_TRUE(thread->TakeLogLines().isEmpty());
}

// With kMaxLogLines + 5 lines written, the oldest five are dropped: the first kept line is tick 6
// byte 06, and the last is tick 10005 with byte 10005 & 0xFF = 0x15.
TEST(CommShared, LogIsBoundedOldestDropped) {
    CommShared shared;
    for (int i = 1; i <= CommShared::kMaxLogLines + 5; ++i) {
        shared.WriteLogLine(QByteArray(1, char(i & 0xFF)), quint32(i));
    }
    shared.WriteLogLine(QByteArray(), 99);  // nothing to log
    const QStringList lines = shared.TakeLogLines();
    ASSERT_EQ(lines.size(), CommShared::kMaxLogLines);
    EXPECT_EQ(lines.front(), QStringLiteral("6:   06"));
    EXPECT_EQ(lines.back(), QStringLiteral("10005:   15"));
    // TakeLogLines empties the queue, so a second call returns nothing.
    EXPECT_TRUE(shared.TakeLogLines().isEmpty());
    shared.WriteLogLine(QByteArray::fromHex("0a"), 1234567);
    EXPECT_EQ(shared.TakeLogLines(), QStringList{QStringLiteral("1234567:   0A")});
}

// Without any thread serving the queue, ExecuteCommand still returns once the request's 10 ms
// time-out has passed, with no reply.
TEST(CommShared, CallerDeadlineHoldsWithoutAThread) {
    CommShared shared;
    Request37ReadModel request;
    request.SetTimeOutLen(10);
    request.DoPacking();
    const ExchangeResult result = shared.ExecuteCommand(request);
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.reply, nullptr);
}

// Stop is allowed before Start and twice in a row; the defaults are logging on, tracing off and
// device detection on.
TEST(CommThreadLifecycle, StopWithoutStartAndTwice) {
    CommShared shared;
    CommThread thread(std::make_unique<FakeStationPort>(), shared);
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    thread.Start();
    thread.Stop();
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.WriteLog());
    EXPECT_FALSE(thread.Tracing());
    EXPECT_TRUE(thread.DetectDev());
}

}  // namespace
