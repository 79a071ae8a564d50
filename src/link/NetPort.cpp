/*
 * Connects to a serial device server over TCP without blocking for long, then offers the
 * connection as a byte port. Open advances a stage machine (Idle, Resolving, Connecting,
 * Negotiating for RFC 2217 addresses, Open) for at most one time slice per call. It returns false
 * while the connection is still under way, so it is called again until it returns true; a failure
 * sends the stage back to Idle with the reason in LastOpenError. Pump collects received bytes in
 * m_rx, passing them through the Rfc2217Client when one exists, and reads, waits and writes all
 * work from that buffer. A peer close only sets m_peerClosed, and the port closes once the
 * buffered bytes have been read.
 */
#include "link/NetPort.h"

#include "link/Rfc2217Client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace {

using namespace std::chrono;

// How long a write may wait for room in the socket's send buffer.
constexpr int kWriteRoomWaitMs = 1000;
// Pump reads in chunks of this size; a full chunk means more data may be waiting, so it reads
// again.
constexpr int kReadChunk = 4096;
// A dead server (power lost, cable pulled) is noticed by keep-alive probes after about
// 5 + 3 * 2 seconds, and unacknowledged data makes the connection fail after 10 seconds.
constexpr int kKeepIdleS = 5;
constexpr int kKeepIntervalS = 2;
constexpr int kKeepCount = 3;
constexpr unsigned kUserTimeoutMs = 10000;

// Never negative, because poll treats a negative timeout as waiting without limit; a passed
// deadline gives 0, which makes poll a non-blocking check.
int RemainingMs(NetPort::Clock::time_point end) {
    const auto left = duration_cast<milliseconds>(end - NetPort::Clock::now()).count();
    return left < 0 ? 0 : int(left);
}

// Turns common connect errno values into user text and falls back to the system message for the
// rest.
QString ConnectErrorText(int error) {
    switch (error) {
        case ECONNREFUSED:
            return QStringLiteral("connection refused (nothing listens on that port)");
        case EHOSTUNREACH:
        case ENETUNREACH:
            return QStringLiteral("no route to host");
        case ETIMEDOUT:
            return QStringLiteral("connection timed out");
        default:
            return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString LookupErrorText(int code) {
    switch (code) {
        case EAI_NONAME:
#ifdef EAI_NODATA
        // EAI_NODATA is not defined on every system, hence the guard.
        case EAI_NODATA:
#endif
            return QStringLiteral("name not found");
        case EAI_AGAIN:
            return QStringLiteral("name not found (the name server did not answer)");
        default:
            return QString::fromLocal8Bit(gai_strerror(code));
    }
}

}  // namespace

// A name look-up on a thread of its own, so that a slow name server never holds the
// communication thread. The port may give up on it; the thread then finishes alone.
struct HostLookup {
    // Guards done, code and addresses, which the look-up thread writes and StepResolving reads.
    std::mutex mutex;
    bool done = false;
    int code = 0;
    // Stores each result as its family and a copy of its raw socket address bytes, because the
    // addrinfo list is freed right after Store.
    std::vector<std::pair<int, std::vector<char>>> addresses;

    // done is set last under the lock, so a reader that sees it also sees the code and every
    // address; on an error code no address is copied.
    void Store(const addrinfo* list, int rc) {
        std::lock_guard lock(mutex);
        code = rc;
        for (const addrinfo* ai = list; rc == 0 && ai != nullptr; ai = ai->ai_next) {
            const char* bytes = reinterpret_cast<const char*>(ai->ai_addr);
            addresses.emplace_back(ai->ai_family, std::vector<char>(bytes, bytes + ai->ai_addrlen));
        }
        done = true;
    }
};

namespace {

// The shared_ptr keeps the HostLookup alive for a detached thread even after the port has dropped
// its own reference. The service is always a decimal port, hence AI_NUMERICSERV.
void Resolve(const std::shared_ptr<HostLookup>& lookup, const QByteArray& host,
             const QByteArray& service, int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags | AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(host.constData(), service.constData(), &hints, &list);
    lookup->Store(list, rc);
    if (list != nullptr) {
        ::freeaddrinfo(list);
    }
}

}  // namespace

NetPort::NetPort(const QString& address) {
    SetAddress(address);
}

NetPort::~NetPort() {
    Close();
}

void NetPort::SetAddress(const QString& address) {
    m_addressText = address.trimmed();
    m_address = ParseNetAddress(m_addressText);
    if (m_address) {
        m_addressText = m_address->Text();
    }
}

// Read atomically, as an atomic load.
int NetPort::AchievedBaud() const {
    return m_achievedBaud.load();
}

// Returns false at once when the port is already open, so a second Open is not a reconnect. The
// stage functions return false when they finish, whether by opening or by failing, and the check
// of m_stage after the switch tells the two apart.
bool NetPort::Open() {
    if (m_opened) {
        return false;
    }
    if (m_stage == Stage::Idle && !Begin()) {
        return false;
    }
    const Clock::time_point sliceEnd = Clock::now() + kOpenSlice;
    for (;;) {
        bool more = false;
        switch (m_stage) {
            case Stage::Resolving:
                more = StepResolving(sliceEnd);
                break;
            case Stage::Connecting:
                more = StepConnecting(sliceEnd);
                break;
            case Stage::Negotiating:
                more = StepNegotiating(sliceEnd);
                break;
            case Stage::Idle:
            case Stage::Open:
                break;
        }
        if (m_stage == Stage::Open) {
            return true;
        }
        if (!more || m_stage == Stage::Idle || Clock::now() >= sliceEnd) {
            return false;
        }
    }
}

// A numeric host resolves at once on this thread; only a name goes to the detached thread.
bool NetPort::Begin() {
    QString error;
    m_address = ParseNetAddress(m_addressText, &error);
    if (!m_address) {
        SetOpenError(error);
        return false;
    }
    m_candidates.clear();
    m_nextCandidate = 0;
    m_lastConnectError.clear();
    m_lookup = std::make_shared<HostLookup>();
    const QByteArray host = m_address->host.toUtf8();
    const QByteArray service = QByteArray::number(m_address->port);
    // An address needs no name server: at once, on this thread.
    Resolve(m_lookup, host, service, AI_NUMERICHOST);
    if (m_lookup->code != 0) {
        // A fresh HostLookup is needed because the numeric attempt already marked the old one done
        // with an error, which StepResolving would take as the final result.
        m_lookup = std::make_shared<HostLookup>();
        std::thread([lookup = m_lookup, host, service] {
            Resolve(lookup, host, service, 0);
        }).detach();
    }
    m_stage = Stage::Resolving;
    m_stageDeadline = Clock::now() + kLookupDeadline;
    // An error left from an earlier attempt stays in view while this one runs; only a clean start
    // shows "connecting".
    if (LastOpenError().isEmpty()) {
        SetOpenError(m_addressText + QStringLiteral(": connecting"));
    }
    return true;
}

bool NetPort::StepResolving(Clock::time_point sliceEnd) {
    {
        // A reference of our own: Fail drops the port's while the lock is held.
        const std::shared_ptr<HostLookup> lookup = m_lookup;
        std::lock_guard lock(lookup->mutex);
        if (lookup->done) {
            if (lookup->code != 0 || lookup->addresses.empty()) {
                const int code = lookup->code;
                m_lookup.reset();
                Fail(code != 0 ? LookupErrorText(code) : QStringLiteral("name not found"));
                return false;
            }
            // The addresses are moved out under the lock; while the look-up is unfinished,
            // m_candidates stays empty and the wait below goes on.
            for (auto& [family, bytes] : lookup->addresses) {
                m_candidates.push_back({family, std::move(bytes)});
            }
        }
    }
    if (m_candidates.empty()) {
        if (Clock::now() >= m_stageDeadline) {
            m_lookup.reset();  // the look-up thread ends on its own
            Fail(QStringLiteral("name look-up timed out"));
            return false;
        }
        // Nothing to wait on but time; the look-up usually takes a few milliseconds.
        std::this_thread::sleep_for(milliseconds(std::min(5, RemainingMs(sliceEnd))));
        return true;
    }
    m_lookup.reset();
    return StartConnect();
}

// Tries the candidates in look-up order, resuming after the last one tried; a connect that
// completes at once or reports EINPROGRESS is finished by StepConnecting. When every candidate
// fails, the last errno text becomes the reason: an IPv6 address refused and then an IPv4 one
// unreachable gives "no route to host".
bool NetPort::StartConnect() {
    while (m_nextCandidate < m_candidates.size()) {
        const Candidate& candidate = m_candidates[m_nextCandidate++];
        const int fd = ::socket(candidate.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            m_lastConnectError = ConnectErrorText(errno);
            continue;
        }
        const auto* address = reinterpret_cast<const sockaddr*>(candidate.address.data());
        if (::connect(fd, address, socklen_t(candidate.address.size())) == 0 ||
            errno == EINPROGRESS) {
            m_fd = fd;
            m_stage = Stage::Connecting;
            m_stageDeadline = Clock::now() + kConnectDeadline;
            return true;
        }
        m_lastConnectError = ConnectErrorText(errno);
        ::close(fd);
    }
    Fail(m_lastConnectError.isEmpty() ? QStringLiteral("no address to connect to")
                                      : m_lastConnectError);
    return false;
}

bool NetPort::StepConnecting(Clock::time_point sliceEnd) {
    // Waits no longer than both the slice and this candidate's deadline, so one silent address
    // uses up kConnectDeadline, over as many Open calls as that takes, before the next address is
    // tried.
    const int wait = std::min(RemainingMs(sliceEnd), RemainingMs(m_stageDeadline));
    pollfd pfd{m_fd, POLLOUT, 0};
    const int rc = ::poll(&pfd, 1, wait);
    if (rc == 0 || (rc < 0 && errno == EINTR)) {
        if (Clock::now() >= m_stageDeadline) {
            ::close(m_fd);
            m_fd = -1;
            m_lastConnectError = ConnectErrorText(ETIMEDOUT);
            return StartConnect();  // the next address, if there is one
        }
        return true;
    }
    int error = 0;
    socklen_t length = sizeof error;
    // Writability only shows that the connect attempt ended; SO_ERROR tells whether it succeeded.
    if (rc < 0 || ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::close(m_fd);
        m_fd = -1;
        m_lastConnectError = ConnectErrorText(error);
        return StartConnect();
    }
    // Turns off the Nagle delay for the short bus frames; the keep-alive and user-timeout values
    // make a vanished server show up as a failed read or write.
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::setsockopt(m_fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdleS, sizeof kKeepIdleS);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepIntervalS, sizeof kKeepIntervalS);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepCount, sizeof kKeepCount);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &kUserTimeoutMs, sizeof kUserTimeoutMs);
    m_rx.clear();
    m_peerClosed = false;
    // Raw TCP needs no negotiation: the port is open, and returning false ends Open's loop, which
    // then sees Stage::Open.
    if (m_address->kind == NetAddress::Kind::RawTcp) {
        Connected();
        return false;
    }
    // The client is created with the requested baud, and its first negotiation bytes are sent
    // before the stage starts reading answers.
    m_telnet = std::make_unique<Rfc2217Client>(m_baud);
    m_stage = Stage::Negotiating;
    m_stageDeadline = Clock::now() + kNegotiationDeadline;
    if (!SendAll(m_telnet->Start())) {
        Fail(QStringLiteral("the server closed the connection"));
        return false;
    }
    return true;
}

bool NetPort::StepNegotiating(Clock::time_point sliceEnd) {
    const int wait = std::min(RemainingMs(sliceEnd), RemainingMs(m_stageDeadline));
    pollfd pfd{m_fd, POLLIN, 0};
    const int rc = ::poll(&pfd, 1, wait);
    if (rc > 0) {
        // Refusal and readiness are checked before the closed state, so a final answer that
        // arrived together with the close still counts. Bus bytes that arrive during the
        // negotiation stay in m_rx, which Connected does not clear.
        const bool alive = Pump();
        if (m_telnet->CurrentState() == Rfc2217Client::State::Refused) {
            Fail(m_telnet->Refusal());
            return false;
        }
        if (m_telnet->CurrentState() == Rfc2217Client::State::Ready) {
            Connected();
            return false;
        }
        if (!alive) {
            Fail(QStringLiteral("the server closed the connection during the Telnet negotiation"));
            return false;
        }
    }
    if (Clock::now() >= m_stageDeadline) {
        Fail(
            QStringLiteral("the server did not answer the Telnet negotiation of RFC 2217 "
                           "(use a tcp:// address for a raw TCP port)"));
        return false;
    }
    return true;
}

void NetPort::Connected() {
    m_stage = Stage::Open;
    // Set to 0 for raw TCP, where no baud is negotiated.
    m_achievedBaud = m_telnet ? m_telnet->AchievedBaud() : 0;
    m_vanished = false;
    SetOpenError(QString());
    m_opened = true;
}

void NetPort::Fail(const QString& why) {
    // Returns to Idle, so the next Open starts over from Begin with a new look-up.
    ResetConnection();
    SetOpenError(m_addressText + QStringLiteral(": ") + why);
}

void NetPort::ResetConnection() {
    m_opened = false;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_stage = Stage::Idle;
    // Dropping the look-up leaves a running thread to finish with its own reference.
    m_lookup.reset();
    m_telnet.reset();
    m_rx.clear();
    m_peerClosed = false;
}

void NetPort::Close() {
    ResetConnection();
}

void NetPort::CloseVanished() {
    // Only a connection that was open is reported as vanished; closing an idle or half-open port
    // sets no message.
    const bool wasOpen = m_opened;
    ResetConnection();
    if (wasOpen) {
        m_vanished = true;
        SetOpenError(m_addressText + QStringLiteral(": the server closed the connection"));
    }
}

// Drains the socket without blocking and returns false once the peer has closed or a Telnet reply
// could not be sent; true means the connection still looks usable.
bool NetPort::Pump() {
    if (m_fd < 0 || m_peerClosed) {
        return false;
    }
    char buffer[kReadChunk];
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            // Acknowledge at once: a server that sends small segments without TCP_NODELAY
            // holds the rest of a frame until our acknowledgement comes, and a delayed one
            // (40 ms) tears the frame apart. Linux drops quick-ack mode again on its own.
            const int one = 1;
            ::setsockopt(m_fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
            // Telnet option traffic is answered here, so only bus data reaches m_rx.
            if (m_telnet) {
                QByteArray data;
                QByteArray reply;
                m_telnet->Feed(buffer, n, data, reply);
                m_rx.insert(m_rx.end(), data.begin(), data.end());
                if (!reply.isEmpty() && !SendAll(reply)) {
                    return false;
                }
            } else {
                m_rx.insert(m_rx.end(), buffer, buffer + n);
            }
            if (n < ssize_t(sizeof buffer)) {
                return true;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        // Only recorded, so callers can still read what is buffered before the port closes.
        m_peerClosed = true;  // orderly close (0) or a broken connection
        return false;
    }
}

// Checks the socket only when the buffer is empty, and closes the port only when nothing is left
// to read.
bool NetPort::CharReady() {
    if (!m_opened) {
        return false;
    }
    if (m_rx.empty()) {
        Pump();
    }
    if (!m_rx.empty()) {
        return true;
    }
    if (m_peerClosed) {
        CloseVanished();
    }
    return false;
}

// Returns 0 both for a zero byte and for no data, so callers check CharReady or WaitReadable
// first.
quint8 NetPort::ReadChar() {
    if (!m_opened || (m_rx.empty() && !CharReady())) {
        return 0;
    }
    const quint8 byte = m_rx.front();
    m_rx.pop_front();
    return byte;
}

// Sends in a blocking style on a non-blocking socket; MSG_NOSIGNAL turns a write to a closed peer
// into an EPIPE error instead of a SIGPIPE signal.
bool NetPort::SendAll(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size() && m_fd >= 0) {
        const ssize_t n = ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The send buffer is full: wait for room, but not for ever.
            pollfd pfd{m_fd, POLLOUT, 0};
            // Each stall waits up to kWriteRoomWaitMs, and a hang-up or error ends the send with
            // false.
            if (::poll(&pfd, 1, kWriteRoomWaitMs) > 0 &&
                (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) {
                continue;
            }
            return (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
        }
        return false;  // EPIPE, ECONNRESET: the connection is gone
    }
    return m_fd >= 0;
}

// Always reports success: on a closed port the bytes are dropped, and a failed send shows up later
// when reads find the port closed.
bool NetPort::PutString(const QByteArray& bytes) {
    if (!m_opened) {
        return true;
    }
    if (!SendAll(m_telnet ? m_telnet->Encode(bytes) : bytes)) {
        // Bytes already received are still read first; then the port closes.
        m_peerClosed = true;
        if (m_rx.empty()) {
            CloseVanished();
        }
    }
    return true;
}

BytePort::WaitResult NetPort::WaitReadable(int timeoutMs, int wakeFd) {
    if (!m_opened) {
        return WaitResult::Closed;
    }
    if (!m_rx.empty()) {
        return WaitResult::Readable;
    }
    // A negative timeout is treated as 0, giving a single check.
    const Clock::time_point end = Clock::now() + milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (m_peerClosed) {
            CloseVanished();
            return WaitResult::Closed;
        }
        // A readable wakeFd ends the wait with Woken; when wakeFd is negative, only the socket is
        // polled.
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int rc = ::poll(fds, wakeFd >= 0 ? 2 : 1, RemainingMs(end));
        if (rc < 0) {
            // An interrupted poll is reported as TimedOut rather than as a closed port.
            return errno == EINTR ? WaitResult::TimedOut : WaitResult::Closed;
        }
        if (rc == 0) {
            return WaitResult::TimedOut;
        }
        // Hang-up and error events are pumped too, so a close is noticed through m_peerClosed at
        // the top of the loop.
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            Pump();
            if (!m_rx.empty()) {
                return WaitResult::Readable;
            }
            continue;  // Telnet commands only, or the peer closed (seen at the top)
        }
        if (wakeFd >= 0 && (fds[1].revents & POLLIN) != 0) {
            return WaitResult::Woken;
        }
        if (Clock::now() >= end) {
            return WaitResult::TimedOut;
        }
    }
}

QString NetPort::LastOpenError() const {
    // The message is read and written under m_errorLock.
    std::lock_guard lock(m_errorLock);
    return m_lastOpenError;
}

void NetPort::SetOpenError(const QString& text) {
    std::lock_guard lock(m_errorLock);
    m_lastOpenError = text;
}
