// kv450ctl run as a program against a door station reached over the network: the simulated
// station behind its own listener (raw TCP, RFC 2217) and behind ser2net (skipped when ser2net
// is not installed), and the ways reaching a server can fail.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "CtlRun.h"
#include "sim/SimulatedDoorStation.h"
#include "sim/StationListener.h"
#include "support/NetPeer.h"
#include "support/Ser2netServer.h"

#include <memory>
#include <thread>

namespace {

DeviceState Configured() {
    DeviceState s = DeviceState::Defaults();
    s.params.monTime = 77;
    s.projectName = "Harbour \xff View";  // 0xFF through Telnet's escaping
    s.deviceName = "Gate 1";
    s.Name(1) = "[101]Anders";
    s.Name(17) = "[117]\xff\xffstr\xf6m";
    return s;
}

class CliNetwork : public ::testing::TestWithParam<Server> {
protected:
    bool Rfc2217() const {
        return GetParam() == Server::SimRfc2217 || GetParam() == Server::Ser2netRfc2217;
    }
    void SetUp() override {
        const bool ser2net =
            GetParam() == Server::Ser2netRaw || GetParam() == Server::Ser2netRfc2217;
        if (ser2net && Ser2netServer::Program().isEmpty()) {
            GTEST_SKIP() << "ser2net is not installed (scripts/setup.sh installs it)";
        }
        station = std::make_unique<SimulatedDoorStation>(Configured());
        QString error;
        ASSERT_TRUE(station->Start(&error)) << error.toStdString();
        if (ser2net) {
            server = std::make_unique<Ser2netServer>();
            ASSERT_TRUE(server->Start(station->DevicePath(), Rfc2217(), &error))
                << error.toStdString();
            address = server->Address();
        } else {
            listener = std::make_unique<StationListener>(
                station->DevicePath(),
                Rfc2217() ? StationListener::Mode::Rfc2217 : StationListener::Mode::RawTcp);
            ASSERT_TRUE(listener->Listen(QStringLiteral("127.0.0.1:0"), &error))
                << error.toStdString();
            address = listener->Address();
        }
    }
    void TearDown() override {
        server.reset();
        listener.reset();
        if (station) {
            station->Stop();
        }
    }
    CtlRun Run(const QStringList& args, const QString& port) { return Ctl(OnPort(port, args)); }

    std::unique_ptr<SimulatedDoorStation> station;
    std::unique_ptr<Ser2netServer> server;
    std::unique_ptr<StationListener> listener;
    QString address;
};

// info over the network prints exactly what it prints on the station's own port.
TEST_P(CliNetwork, InfoAsOnTheLocalPort) {
    const CtlRun local = Run({"info"}, station->DevicePath());
    ASSERT_EQ(local.exitCode, 0) << local.err.toStdString();
    const CtlRun remote = Run({"info"}, address);
    EXPECT_EQ(remote.exitCode, 0) << remote.err.toStdString();
    EXPECT_EQ(remote.out, local.out);
}

// Upload into a file, blank the station, download the file: the station is as it was.
TEST_P(CliNetwork, UploadThenDownloadRestoresTheStation) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("station.ddx"));
    const CtlRun upload = Run({"upload", "-o", file}, address);
    ASSERT_EQ(upload.exitCode, 0) << upload.err.toStdString();
    EXPECT_EQ(upload.out, QStringLiteral("Upload succeeded!\n"));

    const DeviceState before = station->State();
    DeviceState blank = DeviceState::Blank();
    blank.model = before.model;
    blank.serial = before.serial;
    station->SetState(blank);
    const CtlRun download = Run({"download", file}, address);
    ASSERT_EQ(download.exitCode, 0) << download.err.toStdString();
    EXPECT_EQ(download.out, QStringLiteral("Download succeeded!\n"));
    const DeviceState after = station->State();
    EXPECT_EQ(after.params, before.params);
    EXPECT_EQ(after.projectName, before.projectName);
    EXPECT_EQ(after.deviceName, before.deviceName);
    EXPECT_EQ(after.names, before.names);
}

INSTANTIATE_TEST_SUITE_P(Servers, CliNetwork,
                         ::testing::Values(Server::SimRaw, Server::SimRfc2217, Server::Ser2netRaw,
                                           Server::Ser2netRfc2217),
                         ServerName);

// Each way of not reaching a station ends with exit code 1 and one line that says why; an
// address that cannot be one is a usage error (2), told before anything is tried.
TEST(CliNetworkFailures, OneLineWithTheReason) {
    NetPeer silent;  // accepts, never speaks
    ASSERT_TRUE(silent.Ok());
    std::thread accepter([&silent] {
        for (int i = 0; i < 2; ++i) {
            silent.Accept(std::chrono::seconds(10));
        }
    });
    struct Case {
        QString port;
        const char* reason;
        int exitCode = 1;
    };
    const Case cases[] = {
        {QStringLiteral("tcp://127.0.0.1:%1").arg(NetPeer::UnusedPort()), "connection refused"},
        {QStringLiteral("tcp://no-such-host.invalid:4001"), "name not found"},
        {QStringLiteral("tcp://127.0.0.1:99999"), "from 1 to 65535", 2},
        {silent.Address("tcp"), "no door station answered"},
        {silent.Address("rfc2217"), "did not answer the Telnet negotiation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port.toStdString());
        const CtlRun run = Ctl({"--port", c.port, "info"});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.reason))) << run.err.toStdString();
    }
    accepter.join();
}

}  // namespace
