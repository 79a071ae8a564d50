#pragma once
// A real serial device server for the tests: the ser2net program (Debian's ser2net 4, YAML
// configuration) in front of a device path, on 127.0.0.1 with a free port, configured in a
// temporary file. Raw TCP or Telnet with RFC 2217. Tests skip when the program is absent.

#include <gtest/gtest.h>

#include <string>

#include "support/NetPeer.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

class Ser2netServer {
public:
    // The program, or empty when it is not installed.
    static QString Program() {
        return QStandardPaths::findExecutable(
            QStringLiteral("ser2net"),
            {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin"),
             QStringLiteral("/usr/local/sbin")});
    }

    // The configuration for a door station's device path: 9600 8N1 (the client's RFC 2217
    // request sets the bus rate), modem lines ignored.
    static QString Configuration(const QString& device, quint16 port, bool rfc2217,
                                 const QString& lineSettings = QStringLiteral("9600n81")) {
        const QString accepter = rfc2217 ? QStringLiteral("telnet(rfc2217),tcp,127.0.0.1,%1")
                                         : QStringLiteral("tcp,127.0.0.1,%1");
        return QStringLiteral(
                   "connection: &kv450\n"
                   "  accepter: %1\n"
                   "  connector: serialdev,%2,%3,local\n"
                   "  options:\n"
                   "    kickolduser: true\n")
            .arg(accepter.arg(port), device, lineSettings);
    }

    ~Ser2netServer() { Stop(); }

    // Starts ser2net and waits until it accepts connections; false with the reason.
    bool Start(const QString& device, bool rfc2217, QString* error,
               const QString& lineSettings = QStringLiteral("9600n81")) {
        if (m_port == 0) {
            m_port = NetPeer::UnusedPort();
        }
        m_rfc2217 = rfc2217;
        const QString config = m_dir.filePath(QStringLiteral("ser2net.yaml"));
        QFile file(config);
        if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("cannot write the configuration");
            return false;
        }
        file.write(Configuration(device, m_port, rfc2217, lineSettings).toUtf8());
        file.close();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        // -n: stay in the foreground; -u: no UUCP lock files; -P: a pid file of our own.
        m_process->start(Program(),
                         {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-c"), config,
                          QStringLiteral("-P"), m_dir.filePath(QStringLiteral("ser2net.pid"))});
        if (!m_process->waitForStarted(5000)) {
            *error = QStringLiteral("ser2net did not start");
            return false;
        }
        // Up once a connection is accepted (bounded: 100 tries of 50 ms).
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (Accepts()) {
                return true;
            }
            if (m_process->state() != QProcess::Running) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        m_process->waitForFinished(100);
        *error = QStringLiteral("ser2net does not listen: ") +
                 QString::fromLocal8Bit(m_process->readAll());
        Stop();
        return false;
    }
    // The server stopped (SIGTERM): its connections close.
    void Stop() {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(5000)) {
                m_process->kill();
                m_process->waitForFinished(5000);
            }
        }
        m_process.reset();
    }
    quint16 Port() const { return m_port; }
    QString Address() const {
        return QStringLiteral("%1://127.0.0.1:%2")
            .arg(m_rfc2217 ? QStringLiteral("rfc2217") : QStringLiteral("tcp"))
            .arg(m_port);
    }

private:
    bool Accepts() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_port);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return ok;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    bool m_rfc2217 = false;
};

// The four servers a network test runs against: the simulator's own listener and ser2net in
// front of its pseudo-terminal, each raw and with RFC 2217; named for parameterised tests.
enum class Server { SimRaw, SimRfc2217, Ser2netRaw, Ser2netRfc2217 };

inline std::string ServerName(const ::testing::TestParamInfo<Server>& info) {
    switch (info.param) {
        case Server::SimRaw:
            return "SimulatorRawTcp";
        case Server::SimRfc2217:
            return "SimulatorRfc2217";
        case Server::Ser2netRaw:
            return "Ser2netRawTcp";
        case Server::Ser2netRfc2217:
            return "Ser2netRfc2217";
    }
    return "?";
}
