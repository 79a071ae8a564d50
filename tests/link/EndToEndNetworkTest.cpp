// The communication thread on the network port against the simulated door station behind a
// serial device server: the simulator's own listener (raw TCP and RFC 2217) and ser2net in
// front of the simulator's pseudo-terminal (skipped when ser2net is not installed).

#include "ThreadFixture.h"
#include "link/CardCommands.h"
#include "link/CommThread.h"
#include "link/InfoCommands.h"
#include "link/NetPort.h"
#include "link/PortFactory.h"
#include "sim/StationListener.h"
#include "support/Ser2netServer.h"
#include "support/SimLinkFixture.h"

#include <gtest/gtest.h>

// termios2 comes from the kernel headers; <termios.h> must not be included beside them.
#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <future>

namespace {

using namespace std::chrono_literals;

// The thread of ThreadTest on the network port in front of the station.
class NetworkEndToEnd : public ThreadTest, public ::testing::WithParamInterface<Server> {
protected:
    bool Rfc2217() const {
        return GetParam() == Server::SimRfc2217 || GetParam() == Server::Ser2netRfc2217;
    }
    bool UsesSer2net() const {
        return GetParam() == Server::Ser2netRaw || GetParam() == Server::Ser2netRfc2217;
    }

    void SetUp() override {
        if (UsesSer2net() && Ser2netServer::Program().isEmpty()) {
            GTEST_SKIP() << "ser2net is not installed (scripts/setup.sh installs it)";
        }
        DeviceState state = DeviceState::Blank();
        state.model = "KV450-NET";
        state.haveAccess = true;
        for (int i = 0; i < 40; ++i) {
            state.AddCard(16777000 + i * 5, i % 33);
        }
        station = std::make_unique<SimulatedDoorStation>(state);
        QString error;
        ASSERT_TRUE(station->Start(&error)) << error.toStdString();
        ASSERT_TRUE(StartServer(&error)) << error.toStdString();
        MakeThread(PortSettings{.devicePath = address});
    }
    void TearDown() override {
        ThreadTest::TearDown();
        StopServer();
        if (station) {
            station->Stop();
        }
    }

    bool StartServer(QString* error) {
        if (UsesSer2net()) {
            if (!ser2net) {
                ser2net = std::make_unique<Ser2netServer>();
            }
            if (!ser2net->Start(station->DevicePath(), Rfc2217(), error)) {
                return false;
            }
            address = ser2net->Address();
            return true;
        }
        listener = std::make_unique<StationListener>(
            station->DevicePath(),
            Rfc2217() ? StationListener::Mode::Rfc2217 : StationListener::Mode::RawTcp);
        // The same port again after a stop: the address the thread knows stays right.
        const QString where = QStringLiteral("127.0.0.1:%1").arg(port);
        if (!listener->Listen(where, error)) {
            return false;
        }
        port = listener->Port();
        address = listener->Address();
        return true;
    }
    void StopServer() {
        if (ser2net) {
            ser2net->Stop();
        }
        if (listener) {
            listener->Stop();
        }
    }

    ExchangeResult Exchange(DeviceCommand& request, int timeOut, bool wantReply) {
        request.SetTimeOutLen(timeOut);
        request.SetWantReturnData(wantReply);
        request.DoPacking();
        return thread->ExecuteCommand(request);
    }
    // Every card of the station, read frame by frame as a card backup does.
    std::vector<std::pair<QString, QString>> CardBackup(bool* complete) {
        *complete = false;
        std::vector<std::pair<QString, QString>> cards;
        RequestC0ReadAccessInfo info;
        const ExchangeResult count = Exchange(info, 2000, true);
        const auto* access = ReplyAs<ReplyC0AccessInfo>(count.reply);
        if (!count.succeeded || access == nullptr) {
            return cards;
        }
        for (int frameNo = 0;
             frameNo <= RequestC1ReadCardFrame::kLastFrameNo && int(cards.size()) < access->CardCount();
             ++frameNo) {
            RequestC1ReadCardFrame request;
            request.SetFrameNo(frameNo);
            const ExchangeResult result = Exchange(request, 3000, true);
            const auto* frame = ReplyAs<ReplyC1CardFrame>(result.reply);
            if (!result.succeeded || frame == nullptr) {
                return cards;
            }
            for (int i = 0; i < frame->CardCount(); ++i) {
                cards.emplace_back(frame->CardNos(i), frame->RoomNos(i));
            }
        }
        *complete = true;
        return cards;
    }

    std::unique_ptr<SimulatedDoorStation> station;
    std::unique_ptr<StationListener> listener;
    std::unique_ptr<Ser2netServer> ser2net;
    quint16 port = 0;
    QString address;
};

// A tag with 0xFF bytes (ÿ in the bus code page) is written and read back: Telnet's escaping
// of 0xFF both ways, and nothing lost on raw TCP.
TEST_P(NetworkEndToEnd, TagWith0xFFBytesRoundTrips) {
    StartLinked();
    EXPECT_EQ(thread->DeviceType(), QStringLiteral("KV450-NET"));
    const QString text = QStringLiteral("\u00ff Caf\u00e9 \u00ff\u00ff");
    Request33WriteNameFrame write;
    write.SetFrameType(NameFrameType::ProjectName);
    write.SetProjectName(text);
    ASSERT_TRUE(Exchange(write, 2000, false).succeeded);
    EXPECT_EQ(station->State().projectName.count(char(0xFF)), 3);

    Request36ReadNameFrame read;
    read.SetFrameType(NameFrameType::ProjectName);
    read.SetNameListAddr(Request36ReadNameFrame::kNoAddr);
    const ExchangeResult result = Exchange(read, 2000, true);
    ASSERT_TRUE(result.succeeded);
    const auto* back = ReplyAs<Reply36NameFrame>(result.reply);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ProjectName(), text);
}

TEST_P(NetworkEndToEnd, CardBackupReadsEveryCard) {
    StartLinked();
    bool complete = false;
    const auto cards = CardBackup(&complete);
    ASSERT_TRUE(complete);
    std::vector<std::pair<QString, QString>> expected;
    for (const auto& [number, userCode] : station->State().Cards()) {
        expected.emplace_back(SimCardText(number),
                              QString::number(userCode).rightJustified(2, QLatin1Char('0')));
    }
    EXPECT_EQ(cards, expected);
}

// Paced at the bus rate, a server hands the bytes of a long reply on in bursts (ser2net in its
// default set-up gathers up to 64 bytes): the pauses between bursts do not tear frames apart.
TEST_P(NetworkEndToEnd, PacedCardBackupArrivesWhole) {
    station->SetBaudRate(9615);
    StartLinked();
    bool complete = false;
    const auto cards = CardBackup(&complete);
    EXPECT_TRUE(complete);
    EXPECT_EQ(cards.size(), station->State().Cards().size());
}

// The server stops in the middle of a card backup: the exchange fails (never a success), the
// link and the port go, the reason is given; once the server is back the station is found again.
TEST_P(NetworkEndToEnd, ServerStoppedMidExchange) {
    StartLinked();
    station->SetBaudRate(9615);  // paced: the backup is still running when the server stops
    auto backup = std::async(std::launch::async, [this] {
        bool complete = false;
        CardBackup(&complete);
        return complete;
    });
    ASSERT_TRUE(station->WaitForRequest(0xC1, 10000));
    StopServer();
    EXPECT_FALSE(backup.get());
    ASSERT_TRUE(WaitUntil([&] { return !thread->Connected() && !thread->DeviceLinked(); }));
    EXPECT_FALSE(thread->PortError().isEmpty());

    station->SetBaudRate(0);
    QString error;
    ASSERT_TRUE(StartServer(&error)) << error.toStdString();
    ASSERT_TRUE(WaitUntil([&] { return ModelCount() == 2 && thread->DeviceLinked(); }))
        << thread->PortError().toStdString();
    Request37ReadModel model;
    EXPECT_TRUE(Exchange(model, 2000, true).succeeded);
}

INSTANTIATE_TEST_SUITE_P(Servers, NetworkEndToEnd,
                         ::testing::Values(Server::SimRaw, Server::SimRfc2217, Server::Ser2netRaw,
                                           Server::Ser2netRfc2217),
                         ServerName);

// New device paths while the thread runs, one of the same kind and one of the other: each time
// the thread closes the old port, opens the new one, announces the station behind it and
// sends commands there.
TEST(PortSwitch, NewDevicePathWhileRunning) {
    const auto named = [](const char* model) {
        DeviceState state = DeviceState::Blank();
        state.model = model;
        return state;
    };
    SimulatedDoorStation first(named("KV450-A"));
    SimulatedDoorStation second(named("KV450-B"));
    QString error;
    ASSERT_TRUE(first.Start(&error)) << error.toStdString();
    ASSERT_TRUE(second.Start(&error)) << error.toStdString();
    StationListener listener(first.DevicePath(), StationListener::Mode::RawTcp);
    ASSERT_TRUE(listener.Listen(QStringLiteral("127.0.0.1:0"), &error)) << error.toStdString();

    CommShared shared;
    CommThread thread(PortSettings{.devicePath = first.DevicePath()}, shared);
    std::mutex mutex;
    std::vector<QString> models;
    thread.SetNewDeviceCallback([&](std::unique_ptr<Reply37Model> model) {
        std::lock_guard lock(mutex);
        models.push_back(model->Model());
    });
    const auto announced = [&] {
        std::lock_guard lock(mutex);
        return models;
    };
    thread.Start();
    ASSERT_TRUE(WaitUntil([&] { return announced().size() == 1 && thread.DeviceLinked(); }))
        << thread.PortError().toStdString();

    struct Step {
        QString path;
        QString model;
    };
    const Step steps[] = {{second.DevicePath(), QStringLiteral("KV450-B")},
                          {listener.Address(), QStringLiteral("KV450-A")}};
    size_t expected = 1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.path.toStdString());
        thread.SetDevicePath(step.path);
        ++expected;
        ASSERT_TRUE(WaitUntil([&] {
            return announced().size() == expected && thread.DeviceLinked();
        })) << thread.PortError().toStdString();
        EXPECT_EQ(announced().back(), step.model);
        EXPECT_EQ(thread.PortDescription(), step.path);
        Request37ReadModel request;
        request.SetWantReturnData(true);
        request.SetTimeOutLen(2000);
        request.DoPacking();
        const ExchangeResult result = thread.ExecuteCommand(request);
        ASSERT_TRUE(result.succeeded);
        const auto* reply = ReplyAs<Reply37Model>(result.reply);
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->Model(), step.model);
    }
    EXPECT_EQ(listener.Connections(), 1);
    thread.Stop();
}

// The rate the RFC 2217 client asks for reaches the server: the simulator's listener records
// it; ser2net, started at 19200 baud, sets it on the line (the pseudo-terminal shows it).
TEST(NetworkRfc2217, BaudRequestReachesTheServer) {
    SimulatedDoorStation station(DeviceState::Blank());
    QString error;
    ASSERT_TRUE(station.Start(&error)) << error.toStdString();
    StationListener listener(station.DevicePath(), StationListener::Mode::Rfc2217);
    ASSERT_TRUE(listener.Listen(QStringLiteral("127.0.0.1:0"), &error)) << error.toStdString();
    {
        CommShared shared;
        CommThread thread(PortSettings{.devicePath = listener.Address()}, shared);
        thread.Start();
        ASSERT_TRUE(WaitUntil([&] { return thread.DeviceLinked(); }))
            << thread.PortError().toStdString();
        EXPECT_EQ(listener.RequestedBaud(), 9615);
    }
    if (Ser2netServer::Program().isEmpty()) {
        GTEST_SKIP() << "ser2net is not installed (scripts/setup.sh installs it)";
    }
    Ser2netServer ser2net;
    ASSERT_TRUE(ser2net.Start(station.DevicePath(), true, &error, QStringLiteral("19200n81")))
        << error.toStdString();
    auto lineRate = [&] {
        struct termios2 tio {};
        const int fd = ::open(station.PtyPath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        const bool ok = fd >= 0 && ::ioctl(fd, TCGETS2, &tio) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        return ok ? int(tio.c_ospeed) : 0;
    };
    CommShared shared;
    auto port = std::make_unique<NetPort>(ser2net.Address());
    NetPort* net = port.get();
    CommThread thread(std::move(port), shared);
    thread.SetBaud(9615);
    thread.Start();
    ASSERT_TRUE(WaitUntil([&] { return thread.DeviceLinked(); }))
        << thread.PortError().toStdString();
    EXPECT_EQ(lineRate(), 9615);
    EXPECT_EQ(net->AchievedBaud(), 9615);
}

}  // namespace
