// The simulated door station over its pseudo-terminal, driven by a bare peer.

#include "sim/SimulatedDoorStation.h"
#include "support/RawPeer.h"

#include <QFileInfo>

#include <gtest/gtest.h>
#include <thread>

#include <chrono>
#include <memory>

namespace {

// The poll is a single byte answered by a single 0B. Each request frame and acknowledgement here
// is 7 bytes, and the model reply is 17. kAck and kRefusedAck differ in one payload byte and the
// checksum.
const QByteArray kPoll = Hex("0A");
const QByteArray kModelRequest = Hex("02 37 30 31 30 CA 03");
const QByteArray kAck = Hex("02 B0 30 31 30 43 03");
const QByteArray kRefusedAck = Hex("02 B0 30 31 31 44 03");
const QByteArray kModelReply = Hex("02 37 30 41 30 4B 56 34 35 30 2D 56 32 20 20 39 03");
const QByteArray kPcAck = Hex("02 B1 30 31 30 44 03");

// The trace interval is 0 so that no unsolicited trace frames mix into the bytes a test reads.
// TearDown closes the peer before the station stops.
class StationTest : public ::testing::Test {
protected:
    void SetUp() override {
        station.SetTraceInterval(0);
        QString error;
        ASSERT_TRUE(station.Start(&error)) << error.toStdString();
        peer = std::make_unique<RawPeer>(station.DevicePath());
        ASSERT_TRUE(peer->IsOpen());
    }
    void TearDown() override {
        peer.reset();
        station.Stop();
    }

    SimulatedDoorStation station{DeviceState::Defaults()};
    std::unique_ptr<RawPeer> peer;
};

// The device path is a symlink. Byte counts include the poll byte: received 1 + 7 + 7 = 15, sent 1
// + 7 + 17 = 25. ReceivedFrames holds the PC acknowledgement too, but ReceivedRequests does not.
TEST_F(StationTest, AnswersPollAndModelRequest) {
    EXPECT_TRUE(QFileInfo(station.DevicePath()).isSymLink());
    peer->Write(kPoll);
    EXPECT_EQ(peer->Read(1), Hex("0B"));
    peer->Write(kModelRequest);
    EXPECT_EQ(peer->Read(kAck.size() + kModelReply.size()), kAck + kModelReply);
    peer->Write(kPcAck);  // the PC's acknowledgement gets no answer
    EXPECT_TRUE(peer->ReadQuiet(150).isEmpty());
    // Waiting for 0xB1 makes sure the station has handled the acknowledgement before its lists are
    // compared.
    ASSERT_TRUE(station.WaitForRequest(0xB1, 2000));
    EXPECT_EQ(station.ReceivedFrames(), (std::vector<QByteArray>{kModelRequest, kPcAck}));
    EXPECT_EQ(station.ReceivedRequests(), (std::vector<QByteArray>{kModelRequest}));
    EXPECT_EQ(station.BytesReceived(), quint64(1 + kModelRequest.size() + kPcAck.size()));
    EXPECT_EQ(station.BytesSent(), quint64(1 + kAck.size() + kModelReply.size()));
}

TEST_F(StationTest, StuffsDelimitersInsideFrames) {
    // Name entries at user codes 1 and 29 only: the presence bytes are 02 00 00 00 02.
    station.UpdateState([](DeviceState& s) {
        s.names = {};
        s.Name(1) = "[1]A";
        s.Name(29) = "[29]B";
    });
    peer->Write(Hex("02 34 30 31 30 C7 03"));
    // The peer reads the 7-byte ack and a 14-byte reply. The reply is longer than its unstuffed
    // payload because delimiter bytes inside the frame are stuffed.
    EXPECT_EQ(peer->Read(kAck.size() + 14),
              kAck + Hex("02 34 30 36 30 02 02 00 00 00 02 02 D4 03"));
}

// Each bad frame gets no answer at all, not even a refused acknowledgement, and is counted as
// rejected. The model request afterwards shows the receiver resynchronised.
TEST_F(StationTest, BadRequestFramesAreIgnored) {
    const QByteArray rows[] = {
        Hex("02 37 30 31 30 CB 03"),  // wrong checksum
        Hex("02 37 30 31 30 CA 04"),  // wrong end byte
        Hex("02 37 30 2F"),           // length byte below 0x30
        Hex("02 37 33 30"),           // 300 bytes announced
    };
    for (const QByteArray& frame : rows) {
        peer->Write(frame);
        EXPECT_TRUE(peer->ReadQuiet(150).isEmpty()) << frame.toHex().constData();
    }
    EXPECT_EQ(station.RejectedFrameCount(), 4);
    peer->Write(kModelRequest);  // the station is still listening
    EXPECT_EQ(peer->Read(kAck.size() + kModelReply.size()), kAck + kModelReply);
}

// One fault case: the faults to set, how many identical model requests to send, and the full byte
// string expected back.
struct FaultRow {
    const char* name;
    SimFaults faults;
    int requests;         // model requests sent, one after the other
    QByteArray expected;  // everything the station sends back
};

// In each row every request except the last must stay silent for 150 ms. The last collects what
// came in that time and then reads the rest, up to the expected size, within 2 s. The corrupted
// reply has its second-to-last byte replaced, leaving the end byte intact.
TEST_F(StationTest, FaultModes) {
    const QByteArray noise3 = Hex("FF 00 55");
    QByteArray corrupted = kModelReply;
    corrupted[corrupted.size() - 2] = char(0x3A);
    const FaultRow rows[] = {
        {"none", SimFaults{}, 1, kAck + kModelReply},
        {"refused ack", MakeFaults([](SimFaults& f) { f.refuseAck = true; }), 1, kRefusedAck},
        {"two acks dropped", MakeFaults([](SimFaults& f) { f.dropAcks = 2; }), 3,
         kAck + kModelReply},
        {"no reply", MakeFaults([](SimFaults& f) { f.noReply = true; }), 1, kAck},
        {"bad checksum", MakeFaults([](SimFaults& f) { f.corruptChecksum = true; }), 1,
         kAck + corrupted},
        {"noise", MakeFaults([](SimFaults& f) { f.noiseBytes = 3; }), 1,
         kAck + noise3 + kModelReply + Hex("80 7E 11")},
    };
    for (const FaultRow& row : rows) {
        SCOPED_TRACE(row.name);
        station.SetFaults(row.faults);
        station.ClearReceivedFrames();
        for (int i = 0; i < row.requests; ++i) {
            peer->Write(kModelRequest);
            QByteArray got = peer->ReadQuiet(150);
            if (i + 1 < row.requests) {
                EXPECT_TRUE(got.isEmpty());
            } else {
                got += peer->Read(int(row.expected.size() - got.size()), 2000);
                EXPECT_EQ(got.toHex(' '), row.expected.toHex(' '));
            }
        }
        // The station logs every request, including ones it drops or leaves unanswered.
        EXPECT_EQ(int(station.ReceivedRequests().size()), row.requests);
    }
    // The two dropped acknowledgements are counted down to zero by the rows above.
    EXPECT_EQ(station.Faults().dropAcks, 0);  // used up

    // With noReadyByte set, a poll gets no 0B.
    station.SetFaults(MakeFaults([](SimFaults& f) { f.noReadyByte = true; }));
    peer->Write(kPoll);
    EXPECT_TRUE(peer->ReadQuiet(150).isEmpty());
}

// The acknowledgement comes at once, while the reply is held for 400 ms. Nothing may arrive in the
// first 100 ms after the ack.
TEST_F(StationTest, ReplyDelayHoldsTheReplyBack) {
    station.SetFaults(MakeFaults([](SimFaults& f) { f.replyDelayMs = 400; }));
    peer->Write(kModelRequest);
    EXPECT_EQ(peer->Read(kAck.size()), kAck);
    EXPECT_TRUE(peer->ReadQuiet(100).isEmpty());  // cannot come early
    EXPECT_EQ(peer->Read(kModelReply.size(), 3000), kModelReply);
}

// HangUp takes the line down and removes the device symlink, and the peer sees a hang-up.
// Reconnect recreates the same device path, now pointing at the station's current pseudo-terminal,
// and a new peer gets polls answered again.
TEST_F(StationTest, HangUpAndReturnKeepThePath) {
    const QString path = station.DevicePath();
    const QString firstPty = station.PtyPath();
    station.HangUp();
    EXPECT_FALSE(station.LineUp());
    EXPECT_TRUE(peer->SeesHangUp(2000));
    EXPECT_FALSE(QFileInfo::exists(path));
    peer.reset();

    ASSERT_TRUE(station.Reconnect());
    EXPECT_EQ(station.DevicePath(), path);
    EXPECT_EQ(QFileInfo(path).symLinkTarget(), station.PtyPath());
    RawPeer again(path);
    ASSERT_TRUE(again.IsOpen());
    again.Write(kPoll);
    EXPECT_EQ(again.Read(1), Hex("0B"));
    (void)firstPty;
}

// After the 0x90 frame starts tracing, a 20 ms interval yields 0x91 frames with valid checksums.
// The interval is then set to 0 and pending bytes are drained. InjectTrace sends the given payload
// as one 0x91 frame, read back unchanged.
TEST_F(StationTest, TraceFramesWhileTracing) {
    peer->Write(Hex("02 90 30 31 30 53 03"));  // start trace
    EXPECT_EQ(peer->Read(kAck.size()), kAck);
    EXPECT_TRUE(station.State().tracing);
    station.SetTraceInterval(20);
    std::vector<DeviceFrame> frames = ReadFrames(*peer, 2);
    ASSERT_EQ(frames.size(), 2u);
    for (const DeviceFrame& f : frames) {
        EXPECT_EQ(f.code, 0x91);
        EXPECT_TRUE(f.checksumOk);
        EXPECT_GE(f.payload.size(), 5);
    }
    station.SetTraceInterval(0);
    peer->ReadQuiet(100);
    station.InjectTrace(Hex("30 30 05 01 31 0A FF"));
    frames = ReadFrames(*peer, 1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload, Hex("30 30 05 01 31 0A FF"));

    peer->Write(Hex("02 92 30 31 30 55 03"));  // stop trace
    EXPECT_EQ(peer->Read(kAck.size()), kAck);
    EXPECT_FALSE(station.State().tracing);
}

// At 9615 baud, with 10 bits per byte, the 7-byte request plus 7-byte ack plus 17-byte reply take
// (7 + 7 + 17) × 10 / 9615 ≈ 0.0322 s. The loop waits up to 5 s for the station's byte counts to
// reach exactly that. The measured round trip must be at least 95% of it.
TEST_F(StationTest, PacingTakesTheLineTime) {
    constexpr int kBaud = 9615;
    station.SetBaudRate(kBaud);
    station.ResetByteCounts();
    const auto start = std::chrono::steady_clock::now();
    peer->Write(kModelRequest);
    EXPECT_EQ(peer->Read(kAck.size() + kModelReply.size()), kAck + kModelReply);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The station counts a byte right after handing it to the line, so the last count may
    // land just after the peer has read the byte.
    const double expected = (7 + 7 + 17) * 10.0 / kBaud;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (station.ModelledLineSeconds(kBaud) < expected &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_DOUBLE_EQ(station.ModelledLineSeconds(kBaud), expected);
    EXPECT_GE(elapsed, expected * 0.95);  // never faster than the wire
}

}  // namespace
