#pragma once
// The far end of a TCP connection on 127.0.0.1, for tests of the network port: a listener the
// test scripts byte by byte (accept, read, write, close), and a port where nothing listens.

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

class NetPeer {
public:
    NetPeer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listen >= 0 &&
            ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_listen, 4) == 0 &&
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    ~NetPeer() {
        CloseClient();
        if (m_listen >= 0) {
            ::close(m_listen);
        }
    }
    NetPeer(const NetPeer&) = delete;
    NetPeer& operator=(const NetPeer&) = delete;

    bool Ok() const { return m_port != 0; }
    quint16 Port() const { return m_port; }
    QString Address(const char* scheme = "tcp") const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(m_port);
    }

    // Waits for the port under test to connect.
    bool Accept(std::chrono::milliseconds patience = std::chrono::seconds(5)) {
        pollfd pfd{m_listen, POLLIN, 0};
        if (::poll(&pfd, 1, int(patience.count())) <= 0) {
            return false;
        }
        m_client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        return m_client >= 0;
    }
    void Write(const QByteArray& bytes) {
        if (m_client >= 0) {
            [[maybe_unused]] const ssize_t n =
                ::send(m_client, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        }
    }
    // Reads until `count` bytes arrived, the connection closed or the patience ran out.
    QByteArray Read(int count, std::chrono::milliseconds patience = std::chrono::seconds(5)) {
        QByteArray out;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (m_client >= 0 && out.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd pfd{m_client, POLLIN, 0};
            if (::poll(&pfd, 1, 20) > 0) {
                char buffer[512];
                const ssize_t n =
                    ::recv(m_client, buffer,
                           std::min<size_t>(sizeof buffer, size_t(count - out.size())), 0);
                if (n <= 0) {
                    break;
                }
                out.append(buffer, n);
            }
        }
        return out;
    }
    void CloseClient() {
        if (m_client >= 0) {
            ::close(m_client);
            m_client = -1;
        }
    }

    // A loopback port where nothing listens (bound once, then released).
    static quint16 UnusedPort() {
        NetPeer probe;
        return probe.Port();
    }

private:
    int m_listen = -1;
    int m_client = -1;
    quint16 m_port = 0;
};
