// The network port: addresses, Telnet framing and the serial-port option, the port's failures
// against scripted peers on 127.0.0.1, and the communication thread on it against the
// scripted station of the link tests.

#include "FakeStationCases.h"
#include "FakeStationServer.h"
#include "ThreadFixture.h"
#include "link/CommThread.h"
#include "link/NetAddress.h"
#include "link/NetPort.h"
#include "link/PortFactory.h"
#include "link/Rfc2217Client.h"
#include "link/SerialPort.h"
#include "link/Telnet.h"
#include "support/NetPeer.h"

#include "support/PortBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace telnet;

// Calls Open as the communication thread does until the attempt ends; true when it opened.
bool OpenAttempt(NetPort& port, std::chrono::milliseconds patience = 15s) {
    // The loop stands in for the thread's repeated Open calls: Connecting() stays true while an
    // attempt is still under way, so the loop ends on success, on a concluded failure, or at the
    // deadline. The do-while makes at least one call even when patience is zero.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    do {
        if (port.Open()) {
            return true;
        }
    } while (port.Connecting() && std::chrono::steady_clock::now() < deadline);
    return false;
}

// canonicalOrError does two jobs: for a valid address it is the exact Text() expected, and for an
// invalid one it is only a substring the error must contain. The valid rows show that the scheme
// is matched in any case, that surrounding spaces and a trailing slash are dropped, and that an
// IPv6 host must be bracketed.
TEST(NetAddress, ParsesAndRefuses) {
    struct Case {
        const char* text;
        bool valid;
        NetAddress::Kind kind;
        const char* host;
        int port;
        const char* canonicalOrError;
    };
    const Case cases[] = {
        {"tcp://127.0.0.1:4001", true, NetAddress::Kind::RawTcp, "127.0.0.1", 4001,
         "tcp://127.0.0.1:4001"},
        {" RFC2217://door-box.local:2217/ ", true, NetAddress::Kind::Rfc2217, "door-box.local",
         2217, "rfc2217://door-box.local:2217"},
        {"tcp://[::1]:7000", true, NetAddress::Kind::RawTcp, "::1", 7000, "tcp://[::1]:7000"},
        {"tcp://127.0.0.1", false, {}, "", 0, "port number is missing"},
        {"tcp://:4001", false, {}, "", 0, "host name is missing"},
        {"tcp://host:0", false, {}, "", 0, "from 1 to 65535"},
        {"tcp://host:65536", false, {}, "", 0, "from 1 to 65535"},
        {"tcp://host:+12", false, {}, "", 0, "from 1 to 65535"},
        {"tcp://::1:7000", false, {}, "", 0, "[ADDRESS]:PORT"},
        {"/dev/ttyUSB0", false, {}, "", 0, "not a network address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const auto address = ParseNetAddress(QString::fromLatin1(c.text), &error);
        ASSERT_EQ(address.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(address->kind, c.kind);
            EXPECT_EQ(address->host, QLatin1String(c.host));
            EXPECT_EQ(address->port, c.port);
            EXPECT_EQ(address->Text(), QLatin1String(c.canonicalOrError));
        } else {
            // The error is checked only on refusal. For an accepted address it is not inspected at
            // all.
            EXPECT_TRUE(error.contains(QLatin1String(c.canonicalOrError))) << error.toStdString();
        }
    }
    EXPECT_EQ(PortKindOf(QStringLiteral("tcp://x:1")), PortKind::Network);
    EXPECT_EQ(PortKindOf(QStringLiteral("rfc2217://x:1")), PortKind::Network);
    EXPECT_EQ(PortKindOf(QStringLiteral("/dev/ttyUSB0")), PortKind::Serial);
    EXPECT_EQ(PortKindOf(QString()), PortKind::Serial);
    // The factory chooses the concrete class from devicePath alone, by the same rule as
    // PortKindOf.
    EXPECT_NE(dynamic_cast<NetPort*>(MakeBytePort({.devicePath = "tcp://x:1"}).get()), nullptr);
    EXPECT_NE(dynamic_cast<SerialPort*>(MakeBytePort({.devicePath = "/dev/x"}).get()), nullptr);
}

TEST(Telnet, EveryByteValueSurvivesEscapingAndSplitting) {
    // Three extra 0xFF bytes and a CR LF CR tail go on top of every byte value, so the escaping is
    // tested on runs of 0xFF and on CR handling.
    const QByteArray bytes = AllByteValues() + QByteArray(3, char(0xFF)) + "\r\n\r";
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "not binary");
        const QByteArray wire = EscapeData(bytes, binary);
        // Only the 0xFF count is pinned, each one doubled in both modes. Anything else non-binary
        // escaping adds to the wire is allowed, as long as the parser removes it again.
        EXPECT_EQ(wire.count(char(0xFF)), 2 * bytes.count(char(0xFF)));
        // Fed one byte at a time, with a command in the middle.
        Parser parser;
        parser.SetBinary(binary);
        QByteArray data;
        std::vector<Command> commands;
        // A WILL BINARY command is spliced in after wire byte 100, and the stream is fed one byte
        // per call. Parser state must therefore carry across calls, and the command must come out
        // in commands, never in data.
        const QByteArray stream = wire.left(100) + Negotiation(kWill, kOptBinary) + wire.mid(100);
        for (const char c : stream) {
            parser.Feed(&c, 1, data, commands);
        }
        EXPECT_EQ(data, bytes);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].verb, kWill);
        EXPECT_EQ(commands[0].option, kOptBinary);
    }
}

TEST(Telnet, SubnegotiationKeepsEscapedBytes) {
    // The baud value 0x00FF25FF holds two 0xFF bytes, which go doubled inside the subnegotiation.
    // The parser must undo that doubling in sub.
    const QByteArray payload = QByteArray(1, char(kCpSetBaudRate)) + BaudBytes(0x00FF25FF);
    // The trailing "x" after the subnegotiation shows that plain data resumes once it ends.
    const QByteArray wire = Subnegotiation(kOptComPort, payload) + "x";
    Parser parser;
    QByteArray data;
    std::vector<Command> commands;
    parser.Feed(wire.constData(), wire.size(), data, commands);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].verb, kSb);
    EXPECT_EQ(commands[0].option, kOptComPort);
    EXPECT_EQ(commands[0].sub, payload);
    // Dropping the command byte with mid(1) leaves the four baud bytes, which decode back to the
    // value sent.
    EXPECT_EQ(BaudFromBytes(commands[0].sub.mid(1)), 0x00FF25FFu);
    EXPECT_EQ(data, QByteArray("x"));
}

// The client's side of the negotiation, against answers a server may give.
TEST(Rfc2217ClientTest, NegotiationOutcomes) {
    // settings is the client's own request for 9615. confirmed is the server's answer, marked with
    // kServerOffset on the command byte and carrying 9600 instead.
    const QByteArray settings =
        Subnegotiation(kOptComPort, QByteArray(1, char(kCpSetBaudRate)) + BaudBytes(9615));
    const QByteArray confirmed = Subnegotiation(
        kOptComPort, QByteArray(1, char(kCpSetBaudRate + kServerOffset)) + BaudBytes(9600));
    struct Case {
        const char* name;
        QByteArray server;
        Rfc2217Client::State state;
        QByteArray replyContains;
    };
    // Two rows check that offers the client never made are refused: WILL ECHO gets DONT, and DO
    // for the unknown option 24 gets WONT. Neither refusal changes the state.
    const Case cases[] = {
        {"accepted and confirmed",
         Negotiation(kDo, kOptComPort) + Negotiation(kDo, kOptBinary) +
             Negotiation(kWill, kOptBinary) + confirmed,
         Rfc2217Client::State::Ready, settings},
        {"accepted, not yet confirmed", Negotiation(kDo, kOptComPort),
         Rfc2217Client::State::Negotiating, settings},
        {"refused", Negotiation(kDont, kOptComPort), Rfc2217Client::State::Refused, {}},
        {"echo offered", Negotiation(kWill, kOptEcho), Rfc2217Client::State::Negotiating,
         Negotiation(kDont, kOptEcho)},
        {"unknown option asked for", Negotiation(kDo, 24), Rfc2217Client::State::Negotiating,
         Negotiation(kWont, 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rfc2217Client client(9615);
        const QByteArray start = client.Start();
        EXPECT_TRUE(start.contains(Negotiation(kWill, kOptComPort)));
        QByteArray data;
        QByteArray reply;
        client.Feed(c.server.constData(), c.server.size(), data, reply);
        EXPECT_EQ(client.CurrentState(), c.state);
        // Pure negotiation traffic must never leak into the data bytes.
        EXPECT_TRUE(data.isEmpty());
        if (!c.replyContains.isEmpty()) {
            EXPECT_TRUE(reply.contains(c.replyContains)) << reply.toHex().toStdString();
        }
        if (c.state == Rfc2217Client::State::Ready) {
            // The achieved rate is the server's confirmed 9600, not the 9615 that was asked for.
            EXPECT_EQ(client.AchievedBaud(), 9600);
            // Acknowledgements of what the client asked for are not answered again.
            EXPECT_FALSE(reply.contains(Negotiation(kWill, kOptBinary)));
            EXPECT_FALSE(reply.contains(Negotiation(kDo, kOptBinary)));
        }
        if (c.state == Rfc2217Client::State::Refused) {
            EXPECT_TRUE(client.Refusal().contains(QLatin1String("refused")));
        }
    }
}

// Every way an attempt to open can fail ends, in its stage's time, with the reason.
TEST(NetPortTest, FailedOpensGiveTheReason) {
    // Both peers listen before the table is built, so their addresses can go into it.
    NetPeer silent;
    NetPeer refusing;
    ASSERT_TRUE(silent.Ok() && refusing.Ok());
    struct Case {
        const char* name;
        QString address;
        // The server part runs on its own thread because OpenAttempt blocks the test thread.
        std::function<void()> server;  // plays the server's part, on a thread of its own
        const char* reason;
    };
    const Case cases[] = {
        {"nothing listens", QStringLiteral("tcp://127.0.0.1:%1").arg(NetPeer::UnusedPort()),
         nullptr, "refused"},
        {"no such host", QStringLiteral("tcp://no-such-host.invalid:4001"), nullptr,
         "name not found"},
        {"malformed", QStringLiteral("tcp://127.0.0.1"), nullptr, "port number is missing"},
        {"Telnet server that never speaks", silent.Address("rfc2217"),
         [&silent] { silent.Accept(); }, "did not answer the Telnet negotiation"},
        {"Telnet server that refuses the option", refusing.Address("rfc2217"),
         [&refusing] {
             // The peer waits for the first three bytes the client sends before refusing, so the
             // refusal answers the client's opening rather than arriving unprompted.
             if (refusing.Accept() && !refusing.Read(3).isEmpty()) {
                 refusing.Write(Negotiation(kDont, kOptComPort));
             }
         },
         "refused the serial-port option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::thread server;
        if (c.server) {
            server = std::thread(c.server);
        }
        NetPort port(c.address);
        // Every case must conclude, not merely fail to open: Connecting() false shows the attempt
        // is over.
        EXPECT_FALSE(OpenAttempt(port));
        EXPECT_FALSE(port.Opened());
        EXPECT_FALSE(port.Connecting());
        EXPECT_TRUE(port.LastOpenError().contains(QLatin1String(c.reason)))
            << port.LastOpenError().toStdString();
        if (server.joinable()) {
            server.join();
        }
        // Each peer drops whatever connection it accepted, so no connection carries over into the
        // next case.
        silent.CloseClient();
        refusing.CloseClient();
    }
}

TEST(NetPortTest, RawBytesBothWaysThenThePeerClosesMidFrame) {
    NetPeer peer;
    ASSERT_TRUE(peer.Ok());
    NetPort port(peer.Address());
    // Accept runs on its own thread so it can complete while the port connects on this one.
    std::thread accept([&] { peer.Accept(); });
    ASSERT_TRUE(OpenAttempt(port)) << port.LastOpenError().toStdString();
    accept.join();
    EXPECT_TRUE(port.LastOpenError().isEmpty());
    // Open on a port that is already open returns false and leaves the connection as it is.
    EXPECT_FALSE(port.Open());  // already open
    const QByteArray all = AllByteValues();
    // Raw TCP adds no escaping, so all 256 values must arrive unchanged in both directions.
    EXPECT_TRUE(port.PutString(all));
    EXPECT_EQ(peer.Read(all.size()), all);
    peer.Write(all);
    EXPECT_EQ(ReadFromPort(port, all.size()), all);

    // Half a frame, then the server goes: the bytes are still read, then the port closes.
    peer.Write(QByteArray::fromHex("0237308941"));
    peer.CloseClient();
    EXPECT_EQ(ReadFromPort(port, 5), QByteArray::fromHex("0237308941"));
    // Once the buffered bytes are consumed, the wait reports Closed. The port is then shut, marked
    // vanished and given the reason.
    EXPECT_EQ(port.WaitReadable(2000, -1), BytePort::WaitResult::Closed);
    EXPECT_FALSE(port.Opened());
    EXPECT_TRUE(port.Vanished());
    EXPECT_TRUE(port.LastOpenError().contains(QLatin1String("closed the connection")));
    // After the close, ReadChar yields 0 and PutString still returns true, matching the closed
    // serial port in SerialPortTest.
    EXPECT_EQ(port.ReadChar(), 0);
    EXPECT_TRUE(port.PutString("\x0A"));
}

// The RFC 2217 port against a server played byte by byte: the line settings it asks for and
// 0xFF doubled on the wire both ways.
TEST(NetPortTest, Rfc2217AsksForTheBusSettingsAndEscapes0xFF) {
    NetPeer peer;
    ASSERT_TRUE(peer.Ok());
    NetPort port(peer.Address("rfc2217"));
    // The rate is set before opening, so it goes out in the negotiation.
    port.SetBaud(9615);
    QByteArray asked;
    std::thread server([&] {
        if (!peer.Accept()) {
            return;
        }
        // Nine bytes are three 3-byte negotiations.
        asked = peer.Read(9);  // WILL COM-PORT, WILL BINARY, DO BINARY
        peer.Write(Negotiation(kDo, kOptComPort) + Negotiation(kDo, kOptBinary) +
                   Negotiation(kWill, kOptBinary));
        // Four settings of 7 + 5 + 1 + ... bytes: rate (10), data size, parity, stop size (7).
        asked += peer.Read(10 + 3 * 7);
        peer.Write(Subnegotiation(
            kOptComPort, QByteArray(1, char(kCpSetBaudRate + kServerOffset)) + BaudBytes(9600)));
    });
    // The open completes once the rate confirmation arrives.
    ASSERT_TRUE(OpenAttempt(port)) << port.LastOpenError().toStdString();
    server.join();
    EXPECT_EQ(port.AchievedBaud(), 9600);
    EXPECT_TRUE(asked.contains(
        Subnegotiation(kOptComPort, QByteArray(1, char(kCpSetBaudRate)) + BaudBytes(9615))));
    // The other three settings must each have been asked for, as their own subnegotiation.
    EXPECT_TRUE(asked.contains(Subnegotiation(kOptComPort, QByteArray::fromHex("0208"))));
    EXPECT_TRUE(asked.contains(Subnegotiation(kOptComPort, QByteArray::fromHex("0301"))));
    EXPECT_TRUE(asked.contains(Subnegotiation(kOptComPort, QByteArray::fromHex("0401"))));

    // The payload holds three 0xFF bytes. On the wire each is doubled, so 7 bytes become the 10
    // read by the peer.
    const QByteArray payload = QByteArray::fromHex("02ff0dff00ff03");
    port.PutString(payload);
    EXPECT_EQ(peer.Read(10), QByteArray::fromHex("02ffff0dffff00ffff03"));
    // The peer sends the doubled payload, a WILL ECHO command and one more doubled 0xFF. The port
    // must deliver 7 + 1 = 8 data bytes with the command removed, and refuse the echo with DONT
    // ECHO.
    peer.Write(QByteArray::fromHex("02ffff0dffff00ffff03") + Negotiation(kWill, kOptEcho) +
               QByteArray::fromHex("ffff"));
    EXPECT_EQ(ReadFromPort(port, 8), payload + QByteArray(1, char(0xFF)));
    EXPECT_EQ(peer.Read(3), Negotiation(kDont, kOptEcho));
}

// The communication thread on the network port, against the link tests' scripted station
// behind a TCP listener.
class NetThreadTest : public ThreadTest {
protected:
    // The thread gets a NetPort aimed at the server's TCP address, in place of the scripted port
    // itself.
    void SetUp() override { MakeThread(std::make_unique<NetPort>(server.Address())); }

    FakeStationServer server;
    // This member is declared after server, so it is initialised after server and the reference it
    // binds from server.Station() is already valid.
    FakeStationPort& station = server.Station();
};

TEST_F(NetThreadTest, RetriesAndTimeOuts) {
    StartLinked();
    EXPECT_EQ(thread->PortDescription(), server.Address());
    for (const FakeStationCase& c : FakeStationRetryCases()) {
        SCOPED_TRACE(c.name);
        station.SetFaults(c.faults);
        // Transmissions are counted as a difference from before the command, since the
        // announcement at start-up already sent the model command.
        const int before = station.Transmissions(kModelCode);
        Request37ReadModel request;
        request.SetWantReturnData(c.wantReply);
        request.SetTimeOutLen(c.timeOut);
        request.DoPacking();
        const ExchangeResult result = thread->ExecuteCommand(request);
        EXPECT_EQ(result.succeeded, c.succeeds);
        // Time-out and success are exact opposites in every case.
        EXPECT_EQ(result.timedOut, !c.succeeds);
        EXPECT_EQ(station.Transmissions(kModelCode) - before, c.transmissions);
        EXPECT_EQ(result.reply != nullptr, c.succeeds && c.wantReply);
        // Faults are cleared after each case so they cannot carry into the next case or into
        // teardown.
        station.SetFaults({});
    }
    // Retries and time-outs happen on the one TCP connection: the thread never reconnects or
    // announces again.
    EXPECT_EQ(ModelCount(), 1);
    EXPECT_EQ(server.Connections(), 1);
}

// The server goes away (its adapter pulled, or the server stopped): the link drops, commands
// time out, and once it is back the thread reconnects and announces the station again.
TEST_F(NetThreadTest, VanishedServerIsReconnected) {
    StartLinked();
    server.SetPresent(false);
    // Both the TCP connection and the station link must drop.
    ASSERT_TRUE(WaitUntil([&] { return !thread->Connected() && !thread->DeviceLinked(); }));
    // The thread keeps trying to reconnect, and each try is refused while the server is absent.
    ASSERT_TRUE(WaitUntil([&] { return thread->PortError().contains(QLatin1String("refused")); }))
        << thread->PortError().toStdString();
    Request37ReadModel request;
    // A short 150 ms time-out keeps the failing command quick.
    request.SetTimeOutLen(150);
    request.DoPacking();
    const ExchangeResult result = thread->ExecuteCommand(request);
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.succeeded);

    // The model changes while the server is away, so the second announcement can be told apart
    // from the first.
    station.SetModel("KV450-B2");
    server.SetPresent(true);
    ASSERT_TRUE(WaitUntil([&] { return ModelCount() == 2 && thread->DeviceLinked(); }));
    EXPECT_TRUE(thread->Connected());
    EXPECT_EQ(thread->DeviceType(), QStringLiteral("KV450-B2"));
    // The recovery came over a new TCP connection.
    EXPECT_EQ(server.Connections(), 2);
}

// A raw server that accepts and never speaks: the port is open, but no station answers and a
// command ends by its time-out, never as a success.
TEST(NetThreadSilent, ServerThatNeverSpeaks) {
    NetPeer peer;
    ASSERT_TRUE(peer.Ok());
    std::thread accept([&] { peer.Accept(); });
    CommShared shared;
    CommThread thread(std::make_unique<NetPort>(peer.Address()), shared);
    thread.Start();
    // Connected turns true once TCP is open, even though nothing will answer.
    ASSERT_TRUE(WaitUntil([&] { return thread.Connected(); }));
    accept.join();
    Request37ReadModel request;
    request.SetWantReturnData(true);
    request.SetTimeOutLen(300);
    request.DoPacking();
    const ExchangeResult result = thread.ExecuteCommand(request);
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(result.timedOut);
    // No reply ever came, so the station is never linked.
    EXPECT_FALSE(thread.DeviceLinked());
    thread.Stop();
    EXPECT_FALSE(thread.Connected());
}

// The thread built without a port of the caller's takes the port kind from the path, and the
// COM number while no path is named.
TEST(NetThreadFactory, PortKindFollowsThePath) {
    struct Case {
        const char* path;
        int comPort;
        const char* description;
    };
    // A non-empty path decides the kind and ignores the COM number. The scheme is lowercased in
    // the description. Only an empty path falls back to the COM number, with COM 3 mapping to
    // /dev/ttyUSB2.
    const Case cases[] = {
        {"tcp://127.0.0.1:4001", 1, "tcp://127.0.0.1:4001"},
        {"/dev/ttyKV450-none", 1, "/dev/ttyKV450-none"},
        {"RFC2217://[::1]:2217", 1, "rfc2217://[::1]:2217"},
        {"", 3, "/dev/ttyUSB2"},
        {"tcp://127.0.0.1:4001", 3, "tcp://127.0.0.1:4001"},
    };
    // One thread, never started, serves every case, so each case's setters replace the last one's
    // values.
    CommThread thread;
    for (const Case& c : cases) {
        thread.SetComPort(c.comPort);
        thread.SetDevicePath(QString::fromLatin1(c.path));
        EXPECT_EQ(thread.PortDescription(), QLatin1String(c.description)) << c.path;
    }
}

// A new device path while the thread runs: the thread closes the old server's connection,
// connects to the new one and announces its station.
class NetThreadSwitch : public ThreadTest {
protected:
    FakeStationServer first;
    FakeStationServer second;
};

TEST_F(NetThreadSwitch, NewPathWhileRunningSwitchesThePort) {
    // The second server reports another model, so the switch shows in the announcement.
    second.Station().SetModel("KV450-B2");
    // Built from settings, the factory picks the port class from the path.
    MakeThread(PortSettings{.devicePath = first.Address()});
    StartLinked();
    // The path changes while the thread runs.
    thread->SetDevicePath(second.Address());
    ASSERT_TRUE(WaitUntil([&] { return ModelCount() == 2 && thread->DeviceLinked(); }))
        << thread->PortError().toStdString();
    EXPECT_EQ(thread->DeviceType(), QStringLiteral("KV450-B2"));
    EXPECT_EQ(thread->PortDescription(), second.Address());
    EXPECT_EQ(first.Connections(), 1);
    EXPECT_EQ(second.Connections(), 1);

    // first's poll bytes are noted here, so any traffic to the old server after the switch would
    // show as growth.
    const int firstPolls = first.Station().PollBytes();
    Request37ReadModel request;
    request.SetWantReturnData(true);
    request.SetTimeOutLen(1000);
    request.DoPacking();
    const ExchangeResult result = thread->ExecuteCommand(request);
    EXPECT_TRUE(result.succeeded);
    // second has seen two model commands, the announcement and this one; first keeps only its
    // announcement.
    EXPECT_EQ(second.Station().Transmissions(kModelCode), 2);
    EXPECT_EQ(first.Station().Transmissions(kModelCode), 1);
    // first's poll bytes are unchanged, so nothing more went to the old server after the switch.
    EXPECT_EQ(first.Station().PollBytes(), firstPolls);
}

}  // namespace
