#pragma once
// CommThread: the only code that touches the serial port. In one endless cycle it
// keeps the port open, assembles and dispatches received frames and acknowledges them,
// polls the bus to learn whether a door station is present, asks a newly present station
// for its model, sends the one command a page has placed (ExecuteCommand) and enforces the
// time-outs. Waiting is event-driven: the thread sleeps in poll() on the port and on the
// shared wake-up descriptor, so a placed command is sent at once.

#include "link/BytePort.h"
#include "link/CommShared.h"
#include "link/InfoCommands.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct PortSettings;

// Bus timing, named once.
namespace commtiming {
using std::chrono::milliseconds;
constexpr int kMaxTransmissions = 3;
constexpr int kPollsPerLinkCheck = 5;
constexpr milliseconds kLinkCheckQuiet{500};     // quiet time before the next link check
constexpr milliseconds kModelAckWait{500};       // acknowledgement of the model request
constexpr milliseconds kReadyWait{50};           // ready byte after a poll byte
constexpr milliseconds kFirstByteWait{50};       // first byte of the receive step
constexpr milliseconds kInterByteGap{50};        // a frame ends after this long without a byte
constexpr milliseconds kFrameLimit{500};         // whole frame, from its first byte
constexpr milliseconds kAckWait{200};            // acknowledgement of a command frame
constexpr milliseconds kRetransmitGap{100};      // between transmissions of one command
constexpr milliseconds kDefaultReplyWait{1000};  // reply wait when TimeOutLen is 0; model reply
constexpr milliseconds kErrorPause{10};          // after an unanswered poll, after an error
constexpr milliseconds kReopenInterval{200};     // between attempts to open a closed port
constexpr milliseconds kClosedPortWait{50};      // time-out checks while the port is closed
}  // namespace commtiming

class CommThread {
public:
    using NewDeviceCallback = std::function<void(std::unique_ptr<Reply37Model>)>;

    // With the port of the default settings (COM1) and the unit's shared cache, log and
    // trace buffer.
    CommThread();
    // With the port of the default settings and the given shared cache, log and trace buffer.
    explicit CommThread(CommShared& shared);
    // With the port the settings name (serial device or network address, see MakeBytePort).
    CommThread(const PortSettings& settings, CommShared& shared);
    // With any port and shared state (tests). The thread keeps this port whatever is set.
    CommThread(std::unique_ptr<BytePort> port, CommShared& shared);
    ~CommThread();
    CommThread(const CommThread&) = delete;
    CommThread& operator=(const CommThread&) = delete;

    // The port settings; DevicePath, when not empty, is opened instead of the COM port number
    // (a pseudo-terminal, --port PATH, or a network address: tcp://HOST:PORT,
    // rfc2217://HOST:PORT). A thread built on settings takes a new port from the factory for
    // every change, at once while stopped, at its next cycle while running (the old port is
    // closed and the station is announced again). A thread built with a port of the caller's
    // keeps it; only the rate the line times are reckoned with changes.
    int ComPort() const { return m_comPort; }
    void SetComPort(int comPort);
    int Baud() const { return m_baud.load(); }
    void SetBaud(int baud);
    QString DevicePath() const { return m_devicePath; }
    void SetDevicePath(const QString& path);

    // The station's new-device notification: called on the communication thread, once per
    // new link, with the model reply; the receiver owns it. Set before Start.
    void SetNewDeviceCallback(NewDeviceCallback callback);

    void Start();
    // Asks the thread to end, waits for it (it closes the port). Harmless when not running.
    void Stop();

    bool IsRunning() const { return m_isRunning.load(); }
    bool Connected() const;  // the port is open
    bool DeviceLinked() const { return m_deviceLinked.load(); }
    QString DeviceType() const;
    // Why the port did not open, for the user; empty while open.
    QString PortError() const;
    QString PortDescription() const;

    bool WriteLog() const { return m_writeLog.load(); }
    void SetWriteLog(bool on) { m_writeLog = on; }
    bool Tracing() const { return m_tracing.load(); }
    void SetTracing(bool on) { m_tracing = on; }
    bool DetectDev() const { return m_detectDev.load(); }
    void SetDetectDev(bool on) { m_detectDev = on; }

    // The shared cache, log and trace buffer this thread serves.
    CommShared& Shared() const { return m_shared; }
    ExchangeResult ExecuteCommand(DeviceCommand& request) {
        return m_shared.ExecuteCommand(request);
    }
    QStringList TakeLogLines() { return m_shared.TakeLogLines(); }
    std::vector<std::unique_ptr<Reply91TraceFrame>> TakeTraceFrames() {
        return m_shared.TakeTraceFrames();
    }
    void ClearTraceFrames() { m_shared.ClearTraceFrames(); }

private:
    enum class Input { Byte, Woken, TimedOut, Closed };
    // The reply the thread waits for: a placed command's, or the model of a new station.
    enum class ExpectedReply { None, Command, DeviceType };
    struct ReadResult {
        QByteArray frame;      // the accepted frame, empty when none
        QByteArray raw;        // every byte read
        bool damaged = false;  // raw is a whole frame with a wrong checksum
    };

    void Execute();
    void TryOpen();
    void NotePortState();
    // The port closed or no station linked: a command given up now failed for want of a link.
    bool LinkDown() const;
    // Marks the command placed or being sent as having met a link that was down.
    void NoteLinkDown();
    // The station stopped answering its polls: the link goes (and is looked for again).
    void NoteStationGone();
    void RunCycle();
    void ReceiveAndDispatch();
    ReadResult ReadFrame(commtiming::milliseconds firstByteLimit,
                         commtiming::milliseconds frameLimit, bool firstByteReturnsOnWake);
    bool WaitForByte(commtiming::milliseconds limit);
    bool WaitForAck(commtiming::milliseconds limit);
    bool IsBusBusy();
    bool CommandWaiting();
    void SendCachedCommand();
    void RequestDeviceType();
    void CheckDeviceLink();
    void CheckTimeouts();
    void StoreCommandReply(const QByteArray& frame);
    void HandleDeviceTypeReply(const QByteArray& frame);
    void HandleTraceFrame(const QByteArray& frame);
    // A trace frame with a wrong checksum goes to the trace buffer as such while tracing.
    void HandleDamagedFrame(const QByteArray& received);
    void WriteLogLine(const QByteArray& bytes, quint32 tick = 0);

    // Waits up to `limit` for a waiting byte. A wake-up is remembered; it ends the wait only
    // when returnOnWake is set or the thread is asked to stop.
    Input WaitInput(commtiming::milliseconds limit, bool returnOnWake);
    // Sleeps, interrupted only by a stop request.
    void Pause(commtiming::milliseconds duration);
    // Time the bytes take on the line at the configured rate.
    commtiming::milliseconds TransmitTime(qsizetype byteCount) const;
    void SetDeviceType(const QString& type);
    // A new port from the factory for the current settings (threads built on settings only).
    void RenewPort();
    // On the thread: takes the port RenewPort left while running, closing the old one.
    void TakeRenewedPort();

    // Replaced only under m_portLock: by the owner while stopped, by the thread while
    // running. The thread reads it without the lock; other threads read it under the lock.
    std::unique_ptr<BytePort> m_port;
    std::unique_ptr<BytePort> m_renewedPort;  // waiting for the running thread
    mutable std::mutex m_portLock;
    bool m_portBySettings = false;  // the port is the factory's (not a caller's)
    CommShared& m_shared;
    std::thread m_thread;
    std::atomic<bool> m_terminated{false};

    std::atomic<int> m_baud{9615};
    int m_comPort = 1;
    QString m_devicePath;
    std::atomic<bool> m_isRunning{false};
    std::atomic<bool> m_deviceLinked{false};
    quint32 m_lastLinkCheckTick = 0;
    int m_unansweredPolls = 0;   // polls before commands without any answer, in a row
    bool m_linkCheckDue = true;  // the first link check runs at once
    bool m_isNewDeviceLink = false;
    ExpectedReply m_wantDataReturnType = ExpectedReply::None;
    quint8 m_wantDataReturnCode = 0;
    quint32 m_readReturnCmdStartTime = 0;
    quint32 m_cmdExecuteTimeOut = 0;
    quint64 m_sendingSerial = 0;  // the placement being transmitted or awaited
    std::atomic<bool> m_writeLog{true};
    std::atomic<bool> m_tracing{false};
    std::atomic<bool> m_detectDev{true};
    mutable std::mutex m_deviceTypeLock;
    QString m_deviceType;
    std::mutex m_callbackLock;
    NewDeviceCallback m_newDeviceCallback;
    bool m_wokenUp = false;  // a wake-up arrived during an inner wait
    bool m_wasOpen = false;
    quint32 m_lastOpenTry = 0;
    bool m_openTried = false;
};
