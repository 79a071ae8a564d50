#pragma once
// NetPort: the bus reached through a serial device server on the network, behind the same
// byte-port seam as the serial port. "tcp://HOST:PORT" carries the bus bytes as they are;
// "rfc2217://HOST:PORT" speaks Telnet with the serial-port option and sets the server's line
// to the bus settings. A connection closed by the server counts as a pulled adapter: the port
// closes and the communication thread opens it again.
//
// Open never blocks for long: name look-up, connecting and the Telnet negotiation proceed a
// slice at a time over successive calls (the thread calls Open again while it is closed), each
// stage within its own deadline; LastOpenError tells why an attempt failed.
// Not for concurrent use (the communication thread only); Opened() may be read from any thread.

#include "link/BytePort.h"
#include "link/NetAddress.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class Rfc2217Client;
struct HostLookup;

class NetPort : public BytePort {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLookupDeadline{5000};
    static constexpr std::chrono::milliseconds kConnectDeadline{3000};
    static constexpr std::chrono::milliseconds kNegotiationDeadline{2000};
    // The longest one call of Open waits.
    static constexpr std::chrono::milliseconds kOpenSlice{100};
    // A server gathers what its serial port receives before sending it on (ser2net by
    // default until 64 bytes or a pause: 67 ms of bytes at 9615 baud); such a pause inside a
    // frame must not end the frame.
    static constexpr int kBurstGapMs = 150;

    explicit NetPort(const QString& address = QString());
    ~NetPort() override;

    // Take effect at the next Open.
    void SetAddress(const QString& address);
    QString Address() const { return m_addressText; }
    void SetBaud(int baud) { m_baud = baud; }
    int Baud() const { return m_baud; }

    // Starts or continues an attempt; true once the connection is up (and, for RFC 2217, the
    // line is set). False while the attempt goes on, on failure, and when already open.
    bool Open() override;
    void Close() override;
    bool Opened() const override { return m_opened.load(); }
    bool CharReady() override;
    quint8 ReadChar() override;
    bool PutString(const QByteArray& bytes) override;
    WaitResult WaitReadable(int timeoutMs, int wakeFd) override;
    bool Vanished() const override { return m_vanished.load(); }
    QString LastOpenError() const override;
    int BurstGapMs() const override { return kBurstGapMs; }
    QString Description() const override { return Address(); }

    // True while an attempt to open is under way.
    bool Connecting() const { return m_stage != Stage::Idle && m_stage != Stage::Open; }
    // The rate the RFC 2217 server reports having set; 0 for raw TCP or before it answered.
    int AchievedBaud() const;

private:
    enum class Stage { Idle, Resolving, Connecting, Negotiating, Open };

    bool Begin();
    bool StepResolving(Clock::time_point sliceEnd);
    bool StartConnect();
    bool StepConnecting(Clock::time_point sliceEnd);
    bool StepNegotiating(Clock::time_point sliceEnd);
    void Connected();
    void Fail(const QString& why);
    void SetOpenError(const QString& text);
    void ResetConnection();
    void CloseVanished();
    // Reads what the socket has without blocking; false when the peer has closed the
    // connection or it broke (the bytes already received stay readable).
    bool Pump();
    bool SendAll(const QByteArray& bytes);

    QString m_addressText;
    std::optional<NetAddress> m_address;
    int m_baud = 9615;

    Stage m_stage = Stage::Idle;
    Clock::time_point m_stageDeadline{};
    std::shared_ptr<HostLookup> m_lookup;
    struct Candidate {
        int family = 0;
        std::vector<char> address;  // a sockaddr of that family
    };
    std::vector<Candidate> m_candidates;
    size_t m_nextCandidate = 0;
    QString m_lastConnectError;
    int m_fd = -1;
    std::unique_ptr<Rfc2217Client> m_telnet;
    std::deque<quint8> m_rx;
    bool m_peerClosed = false;

    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_vanished{false};
    std::atomic<int> m_achievedBaud{0};
    mutable std::mutex m_errorLock;
    QString m_lastOpenError;
};
