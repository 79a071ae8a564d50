// The communication thread on the real serial port code against the simulated door station
// on a pseudo-terminal.

#include "link/TraceCommands.h"
#include "support/SimLinkFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Counts the recorded request frames whose second byte, the command code, equals code; a frame of
// one byte or none is skipped rather than indexed. Each retransmission counts, so the result is
// the number of transmissions.
int CountRequests(const SimulatedDoorStation& station, quint8 code) {
    int count = 0;
    for (const QByteArray& frame : station.ReceivedRequests()) {
        count += frame.size() > 1 && quint8(frame.at(1)) == code ? 1 : 0;
    }
    return count;
}

// Starts from default faults and lets the lambda change only the fields a case needs, so each
// table row names its faults in one expression.
SimFaults Faults(const std::function<void(SimFaults&)>& set) {
    SimFaults faults;
    set(faults);
    return faults;
}

class EndToEnd : public SimLinkTest {
protected:
    DeviceState InitialState() const override {
        DeviceState state = SimLinkTest::InitialState();
        // Name entries at user codes 1 and 29 only: the 0x34 reply carries two doubled bytes.
        state.Name(1) = "[101]First";
        state.Name(29) = "[129]Last";
        return state;
    }
    // timeOut is handed to the request as its time-out; failing cases pass 300 so they end sooner
    // than with 2000.
    ExchangeResult Model(int timeOut = 2000) {
        Request37ReadModel request;
        request.SetWantReturnData(true);
        request.SetTimeOutLen(timeOut);
        request.DoPacking();
        return link->Runner()(request);
    }
};

TEST_F(EndToEnd, StartUpAnnouncesTheModelOnce) {
    StartLinked();
    EXPECT_TRUE(link->PortOpen());
    EXPECT_EQ(link->DeviceType(), QStringLiteral("KV450-SIM"));
    // models is read under mutex, as other threads may add to it; with only StartLinked called,
    // one entry means a single announcement at start-up.
    std::lock_guard lock(mutex);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models.front(), QStringLiteral("KV450-SIM"));
}

TEST_F(EndToEnd, PacedReplyWithDoubledBytesIsUnderstood) {
    station->SetBaudRate(9615);
    StartLinked();
    Request34ReadNameIndex request;
    request.SetWantReturnData(true);
    request.DoPacking();
    const ExchangeResult result = link->Runner()(request);
    ASSERT_TRUE(result.succeeded);
    const auto* reply = ReplyAs<Reply34NameIndex>(result.reply);
    ASSERT_NE(reply, nullptr);
    EXPECT_TRUE(reply->HasNameEntry(1));
    EXPECT_TRUE(reply->HasNameEntry(29));
    EXPECT_FALSE(reply->HasNameEntry(2));
    // A single transmission of 0x34 means the reply was accepted at the first attempt, with no
    // retry.
    EXPECT_EQ(CountRequests(*station, 0x34), 1);
}

TEST_F(EndToEnd, RetriesAndTimeOuts) {
    struct Case {
        const char* name;
        SimFaults faults;
        int timeOut;
        bool succeeds;
        int transmissions;
    };
    const Case cases[] = {
        // Acknowledged only at the third transmission: the reply still arrives.
        {"ack dropped twice", Faults([](SimFaults& f) { f.dropAcks = 2; }), 2000, true, 3},
        {"never acknowledged", Faults([](SimFaults& f) { f.dropAcks = 100; }), 2000, false, 3},
        {"acknowledged, no reply", Faults([](SimFaults& f) { f.noReply = true; }), 300, false, 1},
        {"no ready byte", Faults([](SimFaults& f) { f.noReadyByte = true; }), 300, false, 0},
        {"reply late", Faults([](SimFaults& f) { f.replyDelayMs = 150; }), 2000, true, 1},
        {"corrupted checksum", Faults([](SimFaults& f) { f.corruptChecksum = true; }), 300, false,
         1},
        // Last: bytes left over from noise can cost a later exchange a transmission.
        {"noise between frames", Faults([](SimFaults& f) { f.noiseBytes = 3; }), 2000, true, 1},
    };
    // One link serves every case in turn, so the order of the table matters: a fault's
    // after-effects reach later cases, which is why noise comes last.
    StartLinked();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Linked and announced again (a case without ready bytes drops the link).
        ASSERT_TRUE(
            WaitUntil([&] { return link->StationPresent() && !link->DeviceType().isEmpty(); }));
        // Frames and log lines are cleared first, so the transmission count and the log printed on
        // failure cover this case's exchange only.
        station->ClearReceivedFrames();
        link->TakeLogLines();
        station->SetFaults(c.faults);
        const ExchangeResult result = Model(c.timeOut);
        // Faults are cleared as soon as the exchange returns, so the wait at the start of the next
        // case runs against a well-behaved station.
        station->ClearFaults();
        EXPECT_EQ(result.succeeded, c.succeeds);
        // timedOut is expected to be the exact opposite of succeeded: every failing case here ends
        // by time-out.
        EXPECT_EQ(result.timedOut, !c.succeeds);
        EXPECT_EQ(CountRequests(*station, 0x37), c.transmissions)
            << link->TakeLogLines().join(QLatin1Char('\n')).toStdString();
        if (c.succeeds) {
            const auto* reply = ReplyAs<Reply37Model>(result.reply);
            ASSERT_NE(reply, nullptr);
            EXPECT_EQ(reply->Model(), QStringLiteral("KV450-SIM"));
        }
    }
}

TEST_F(EndToEnd, TracingCollectsRecordsInArrivalOrder) {
    StartLinked();
    link->SetTracing(true);
    station->InjectTrace(QByteArray("00") + char(0x01) + char(0x02) + char(0x31));
    station->InjectTrace(QByteArray("00") + char(0x03) + char(0x04) + char(0x32));
    std::vector<std::unique_ptr<Reply91TraceFrame>> records;
    // TakeTraceFrames hands over only what arrived since its last call, so records gathers across
    // WaitUntil's polls until both are in.
    ASSERT_TRUE(WaitUntil([&] {
        for (auto& r : link->TakeTraceFrames()) {
            records.push_back(std::move(r));
        }
        return records.size() >= 2;
    }));
    // The first record must come from the first injection, so records keep arrival order.
    EXPECT_EQ(records[0]->SrcAddr(), QStringLiteral("01"));
    EXPECT_EQ(records[1]->SrcAddr(), QStringLiteral("03"));
    // Trace records are never acknowledged.
    for (const QByteArray& frame : station->ReceivedFrames()) {
        // 0xB1 is the code the PC acknowledgement frame carries, so none may be sent in answer to
        // trace records.
        EXPECT_NE(quint8(frame.at(1)), 0xB1) << frame.toHex().toStdString();
    }
}

TEST_F(EndToEnd, HangUpThenReturnAnnouncesTheStationAgain) {
    StartLinked();
    station->HangUp();
    ASSERT_TRUE(WaitUntil([&] { return !link->StationPresent() && !link->PortOpen(); }));
    QString error;
    ASSERT_TRUE(station->Reconnect(&error)) << error.toStdString();
    // A count of 2 means the model was announced again after the return, besides the start-up
    // announcement; the model read then shows exchanges work again.
    ASSERT_TRUE(WaitUntil([&] { return ModelCount() == 2 && link->StationPresent(); }))
        << link->PortError().toStdString();
    EXPECT_TRUE(Model().succeeded);
}

TEST_F(EndToEnd, LogShowsTheExchange) {
    StartLinked();
    link->TakeLogLines();
    ASSERT_TRUE(Model().succeeded);
    const QStringList lines = link->TakeLogLines();
    QStringList bytes;
    for (const QString& line : lines) {
        // Each log line is a number, a colon and three spaces, then the bytes in hex; the offset
        // of 4 skips that separator, and a line of any other form fails.
        const qsizetype colon = line.indexOf(QStringLiteral(":   "));
        ASSERT_GT(colon, 0) << line.toStdString();
        bool isNumber = false;
        line.left(colon).toUInt(&isNumber);
        EXPECT_TRUE(isNumber) << line.toStdString();
        bytes.append(line.mid(colon + 4));
    }
    // Poll, ready, request, acknowledgement, reply, PC acknowledgement, in that order.
    const qsizetype request = bytes.indexOf(QStringLiteral("0237303130CA03"));
    ASSERT_GE(request, 2);
    EXPECT_EQ(bytes.at(request - 2), QStringLiteral("0A"));
    EXPECT_EQ(bytes.at(request - 1), QStringLiteral("0B"));
    // request + 3 must exist before the three lines after the request are read.
    ASSERT_GT(bytes.size(), request + 3);
    EXPECT_EQ(bytes.at(request + 1), QStringLiteral("02B03031304303"));
    // Only the code of the reply is checked, as its payload carries the model text.
    EXPECT_TRUE(bytes.at(request + 2).startsWith(QStringLiteral("0237")));
    EXPECT_EQ(bytes.at(request + 3), QStringLiteral("02B13031304403"));
}

}  // namespace
