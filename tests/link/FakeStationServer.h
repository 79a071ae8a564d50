/*
 * Relays bytes between one TCP client on the loopback interface and a FakeStationPort, so a
 * network port can be tested against the same scripted station. A background thread runs Serve
 * from construction until destruction, and every socket descriptor and the station's output are
 * handled under m_mutex, which SetPresent also takes while it opens or closes sockets. The station
 * is opened once in the constructor and stays open; presence is modelled by the listener and
 * client sockets alone.
 */
#pragma once
// The in-memory station of the link tests (FakeStationPort) behind a raw TCP listener on
// 127.0.0.1, as a serial device server would offer it: the same scripted faults reach the
// network port. One client at a time; SetPresent(false) drops the client and stops listening
// (connections are refused), SetPresent(true) listens again on the same port.

#include "FakeStationPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

class FakeStationServer {
public:
    FakeStationServer() {
        m_station.Open();
        Listen();
        m_thread = std::thread([this] { Serve(); });
    }
    ~FakeStationServer() {
        // m_stop ends the loop within one 2 ms poll; joining before the sockets close keeps Serve
        // from using a descriptor after it is closed.
        m_stop = true;
        m_thread.join();
        std::lock_guard lock(m_mutex);
        CloseClient();
        CloseListener();
    }
    FakeStationServer(const FakeStationServer&) = delete;
    FakeStationServer& operator=(const FakeStationServer&) = delete;

    FakeStationPort& Station() { return m_station; }
    quint16 Port() const { return m_port; }
    QString Address() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_port); }
    int Connections() const { return m_connections; }

    void SetPresent(bool present) {
        std::lock_guard lock(m_mutex);
        if (present && m_listen < 0) {
            Listen();
        } else if (!present) {
            CloseClient();
            CloseListener();
        }
    }

private:
    // The first call binds port 0, so the system picks a free port, read back with getsockname;
    // later calls bind that same port again, which SO_REUSEADDR allows while old connections
    // linger.
    void Listen() {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(m_port);
        socklen_t length = sizeof address;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listen, 4);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    void CloseListener() {
        if (m_listen >= 0) {
            ::close(m_listen);
            m_listen = -1;
        }
    }
    void CloseClient() {
        if (m_client >= 0) {
            ::close(m_client);
            m_client = -1;
        }
    }
    // Relays until stopped: the client's bytes to the station, the station's to the client.
    void Serve() {
        while (!m_stop) {
            pollfd fds[2];
            {
                std::lock_guard lock(m_mutex);
                // poll ignores descriptors of -1, so with no listener or client the call just
                // waits out its 2 ms.
                fds[0] = {m_listen, POLLIN, 0};
                fds[1] = {m_client, POLLIN, 0};
            }
            ::poll(fds, 2, 2);
            std::lock_guard lock(m_mutex);
            // Descriptors are compared with the snapshot that was polled, since SetPresent may
            // have closed or replaced them while the lock was released.
            if (m_listen >= 0 && m_listen == fds[0].fd && (fds[0].revents & POLLIN) != 0) {
                const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                // A second client is accepted and closed at once, so only one is served at a time.
                if (fd >= 0 && m_client >= 0) {
                    ::close(fd);
                } else if (fd >= 0) {
                    const int one = 1;
                    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    m_client = fd;
                    ++m_connections;
                }
            }
            if (m_client >= 0 && m_client == fds[1].fd && (fds[1].revents & POLLIN) != 0) {
                char buffer[512];
                const ssize_t n = ::recv(m_client, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0) {
                    m_station.PutString(QByteArray(buffer, n));
                } else if (n == 0) {
                    // A recv of 0 means the client closed; closing its socket lets the next client
                    // be accepted.
                    CloseClient();
                }
            }
            // The station's output is drained on every pass, and with no client connected the
            // drained bytes are discarded.
            QByteArray out;
            while (m_station.CharReady()) {
                out.append(char(m_station.ReadChar()));
            }
            if (m_client >= 0 && !out.isEmpty()) {
                [[maybe_unused]] const ssize_t n =
                    ::send(m_client, out.constData(), size_t(out.size()), MSG_NOSIGNAL);
            }
        }
    }

    FakeStationPort m_station;
    std::mutex m_mutex;
    int m_listen = -1;
    int m_client = -1;
    quint16 m_port = 0;
    std::atomic<int> m_connections{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
