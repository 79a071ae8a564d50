/*
 * Runs one background thread that polls an eventfd, the listening socket, the client socket and
 * the station's device path, and relays bytes between the client and the line. Listen parses
 * HOST:PORT, binds the first address that works, records the real port and starts Serve. Stop sets
 * the stopping flag, wakes the poll through the eventfd and joins the thread. DropClient does the
 * same: it sets a flag and wakes the thread. The public accessors read atomics that the thread
 * updates. In RFC 2217 mode, a TelnetServer made for each client answers Telnet commands on the
 * way in and escapes data on the way out.
 */
#include "sim/StationListener.h"

#include "link/Telnet.h"

#include <QFile>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace telnet;

namespace {

constexpr int kChunk = 4096;
// How long one write waits for room before the rest of the bytes is dropped.
constexpr int kWriteRoomWaitMs = 200;

void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Writes everything to a non-blocking descriptor; false when it is gone.
bool WriteAll(int fd, const QByteArray& bytes, bool socket) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            socket ? ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL)
                   : ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd pfd{fd, POLLOUT, 0};
            // A timeout or poll failure drops the unsent bytes and still reports success, so a
            // stalled reader holds up the serving thread for at most this wait each time.
            if (::poll(&pfd, 1, kWriteRoomWaitMs) <= 0) {
                return true;  // nobody takes them: lost, as on a wire
            }
        } else {
            // A zero-byte write or any other error: the caller closes the client and the line.
            return false;
        }
    }
    return true;
}

// The server's side of the Telnet negotiation: takes the serial-port and binary options,
// confirms every serial-port command, refuses everything else.
class TelnetServer {
public:
    // Bus bytes out of the client's stream (to `data`) and the answers (to `reply`).
    void Feed(const char* bytes, qsizetype count, QByteArray& data, QByteArray& reply) {
        // Bytes are parsed one at a time, so each command takes effect before the next byte is
        // parsed; for example, WILL BINARY switches the parser to binary mode for every byte after
        // it.
        for (qsizetype i = 0; i < count; ++i) {
            std::vector<Command> commands;
            m_parser.Feed(bytes + i, 1, data, commands);
            for (const Command& c : commands) {
                Handle(c, reply);
            }
        }
    }
    QByteArray Encode(const QByteArray& data) const { return EscapeData(data, m_binaryOut); }
    int RequestedBaud() const { return m_requestedBaud; }

private:
    void Handle(const Command& c, QByteArray& reply) {
        switch (c.verb) {
            case kWill:
                if (c.option == kOptComPort || c.option == kOptBinary) {
                    if (c.option == kOptBinary) {
                        m_parser.SetBinary(true);
                    }
                    // insert is true only the first time an option is agreed, so a repeated WILL
                    // gets no second DO and the two sides do not keep acknowledging each other.
                    if (m_agreedIn.insert(c.option)) {
                        reply += Negotiation(kDo, c.option);
                    }
                } else {
                    reply += Negotiation(kDont, c.option);
                }
                break;
            case kDo:
                // Only binary output is offered; DO for any other option, the serial-port option
                // included, is refused with WONT.
                if (c.option == kOptBinary) {
                    m_binaryOut = true;
                    if (m_agreedOut.insert(c.option)) {
                        reply += Negotiation(kWill, c.option);
                    }
                } else {
                    reply += Negotiation(kWont, c.option);
                }
                break;
            // WONT and DONT are not answered; they only turn the matching binary direction off.
            case kWont:
                if (c.option == kOptBinary) {
                    m_parser.SetBinary(false);
                }
                break;
            case kDont:
                if (c.option == kOptBinary) {
                    m_binaryOut = false;
                }
                break;
            case kSb:
                if (c.option == kOptComPort && !c.sub.isEmpty()) {
                    const quint8 command = quint8(c.sub.at(0));
                    QByteArray value = c.sub.mid(1);
                    // Other serial-port commands are confirmed by echoing their value back under
                    // the server's command code, without being applied.
                    if (command == kCpSetBaudRate) {
                        const quint32 baud = BaudFromBytes(value);
                        if (baud != 0) {
                            // Only a nonzero rate is remembered. m_baud starts at 9600, so a query
                            // before any set reports 9600 while RequestedBaud stays 0.
                            m_requestedBaud = int(baud);
                            m_baud = baud;
                        }
                        value = BaudBytes(m_baud);  // 0 asks for the current rate
                    }
                    reply += Subnegotiation(kOptComPort,
                                            QByteArray(1, char(command + kServerOffset)) + value);
                }
                break;
            default:
                break;
        }
    }

    struct OptionSet {
        // Sized for every possible option byte, so any option value can index it.
        bool seen[256] = {};
        bool insert(quint8 option) {
            const bool fresh = !seen[option];
            seen[option] = true;
            return fresh;
        }
    };

    Parser m_parser;
    OptionSet m_agreedIn;
    OptionSet m_agreedOut;
    bool m_binaryOut = false;
    quint32 m_baud = 9600;
    int m_requestedBaud = 0;
};

}  // namespace

class StationListener::Impl {
public:
    Impl(QString path, Mode m) : devicePath(std::move(path)), mode(m) {
        // Each Wake adds to the counter and makes this descriptor readable, which ends the serving
        // thread's poll.
        wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    }
    ~Impl() {
        Stop();
        CloseFd(wakeFd);
    }

    bool Listen(const QString& hostPort, QString* error);
    void Stop() {
        if (thread.joinable()) {
            // The flag is set before the wake, so the loop sees it as soon as poll returns. The
            // descriptors are closed only after the join, when no other thread uses them.
            stopping = true;
            Wake();
            thread.join();
        }
        CloseClient();
        CloseFd(listenFd);
    }
    void Wake() {
        const quint64 one = 1;
        // The result is ignored: any count already pending keeps the descriptor readable.
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
    }

    const QString devicePath;
    const Mode mode;
    std::atomic<quint16> port{0};
    QString host;
    std::atomic<bool> dropRequested{false};
    std::atomic<bool> hasClient{false};
    std::atomic<int> connections{0};
    std::atomic<int> requestedBaud{0};

private:
    void Serve();
    void Accept();
    void CloseClient() {
        CloseFd(clientFd);
        CloseFd(lineFd);
        // The Telnet state is discarded with the client, so each new client starts its negotiation
        // afresh.
        server.reset();
        hasClient = false;
    }
    void FromClient();
    void FromLine();

    int wakeFd = -1;
    int listenFd = -1;
    int clientFd = -1;
    int lineFd = -1;
    std::unique_ptr<TelnetServer> server;
    std::thread thread;
    std::atomic<bool> stopping{false};
};

bool StationListener::Impl::Listen(const QString& hostPort, QString* error) {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    QString text = hostPort.trimmed();
    // The last colon splits host from port, so "[::1]:0" gives host "::1" and port 0. A missing
    // colon, or one at the start (no host), is refused.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return fail(QStringLiteral("--listen needs HOST:PORT"));
    host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint wanted = text.mid(colon + 1).toUInt(&ok);
    // An empty or non-numeric port fails toUInt, and so does a port above 65535.
    if (!ok || wanted > 65535)
        return fail(QStringLiteral("--listen: the port must be a number from 0 to 65535"));

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const QByteArray service = QByteArray::number(wanted);
    const int rc = ::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &list);
    if (rc != 0)
        return fail(QStringLiteral("%1: %2").arg(host, QString::fromLocal8Bit(gai_strerror(rc))));
    QString why;
    // Addresses are tried in the order returned until one binds and listens; why keeps the last
    // failure for the message.
    for (addrinfo* ai = list; ai != nullptr && listenFd < 0; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, 4) == 0) {
            listenFd = fd;
        } else {
            why = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
        }
    }
    ::freeaddrinfo(list);
    if (listenFd < 0)
        return fail(QStringLiteral("cannot listen on %1: %2").arg(hostPort, why));
    // The port is read back from the socket, so port 0 reports the one the kernel chose, for IPv4
    // or IPv6.
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&bound), &length);
    port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                       : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    // Cleared again so a listener that was stopped can serve once more.
    stopping = false;
    thread = std::thread([this] { Serve(); });
    return true;
}

void StationListener::Impl::Serve() {
    while (!stopping) {
        if (dropRequested.exchange(false))
            CloseClient();
        // Entries whose descriptor is -1 are ignored by poll, so a missing client or line simply
        // takes no part.
        pollfd fds[4] = {
            {wakeFd, POLLIN, 0}, {listenFd, POLLIN, 0}, {clientFd, POLLIN, 0}, {lineFd, POLLIN, 0}};
        // No timeout: only the eventfd or socket events end the wait. An interrupted poll just
        // loops.
        if (::poll(fds, 4, -1) <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            // The counter is drained, otherwise the eventfd would stay readable and the loop would
            // spin.
            quint64 count = 0;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd, &count, sizeof count);
        }
        if (fds[1].revents & POLLIN)
            Accept();
        if (clientFd >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)))
            FromClient();
        // lineFd is checked again because FromClient may have closed both descriptors in this same
        // pass.
        if (lineFd >= 0 && (fds[3].revents & (POLLIN | POLLHUP | POLLERR)))
            FromLine();
    }
}

void StationListener::Impl::Accept() {
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    if (clientFd >= 0) {
        ::close(fd);  // one client at a time
        return;
    }
    // The line is opened anew for each client and held only while that client stays.
    lineFd = ::open(QFile::encodeName(devicePath).constData(),
                    O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (lineFd < 0) {
        ::close(fd);  // the station's line is down
        return;
    }
    ::tcflush(lineFd, TCIOFLUSH);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    clientFd = fd;
    if (mode == Mode::Rfc2217)
        server = std::make_unique<TelnetServer>();
    hasClient = true;
    ++connections;
}

void StationListener::Impl::FromClient() {
    char buffer[kChunk];
    const ssize_t n = ::recv(clientFd, buffer, sizeof buffer, MSG_DONTWAIT);
    // Nothing to read yet. A return of 0 (the client closed) or any other error closes the client.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        CloseClient();
        return;
    }
    QByteArray data;
    if (server) {
        QByteArray reply;
        server->Feed(buffer, n, data, reply);
        // Copied after every chunk so other threads can read the last rate asked for.
        requestedBaud = server->RequestedBaud();
        // Telnet answers go back to the client before the data is forwarded to the line.
        if (!reply.isEmpty() && !WriteAll(clientFd, reply, true)) {
            CloseClient();
            return;
        }
    } else {
        data = QByteArray(buffer, n);
    }
    if (!WriteAll(lineFd, data, false))
        CloseClient();
}

void StationListener::Impl::FromLine() {
    char buffer[kChunk];
    const ssize_t n = ::read(lineFd, buffer, sizeof buffer);
    // Same handling as FromClient: no data yet is ignored, and 0 or an error means the line is
    // gone.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        CloseClient();  // the station's line went down: the client goes too
        return;
    }
    const QByteArray bytes(buffer, n);
    // In RFC 2217 mode, Encode escapes the data for Telnet; raw mode forwards the bytes as read.
    if (!WriteAll(clientFd, server ? server->Encode(bytes) : bytes, true))
        CloseClient();
}

// ---------------------------------------------------------------------------------------------

StationListener::StationListener(QString devicePath, Mode mode)
    : m_impl(std::make_unique<Impl>(std::move(devicePath), mode)) {}

StationListener::~StationListener() = default;

bool StationListener::Listen(const QString& hostPort, QString* error) {
    return m_impl->Listen(hostPort, error);
}

void StationListener::Stop() {
    m_impl->Stop();
}

quint16 StationListener::Port() const {
    return m_impl->port;
}

QString StationListener::Address() const {
    const QString scheme =
        m_impl->mode == Mode::Rfc2217 ? QStringLiteral("rfc2217://") : QStringLiteral("tcp://");
    const QString host = m_impl->host.contains(QLatin1Char(':'))
                             ? QLatin1Char('[') + m_impl->host + QLatin1Char(']')
                             : m_impl->host;
    return scheme + host + QLatin1Char(':') + QString::number(Port());
}

void StationListener::DropClient() {
    // The serving thread closes the client at the top of its next loop, so HasClient can still be
    // true briefly after this returns.
    m_impl->dropRequested = true;
    m_impl->Wake();
}

bool StationListener::HasClient() const {
    return m_impl->hasClient;
}

int StationListener::Connections() const {
    return m_impl->connections;
}

int StationListener::RequestedBaud() const {
    return m_impl->requestedBaud;
}
