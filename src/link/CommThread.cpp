/*
 * Runs the bus side of the link on its own thread. Execute loops until Stop, opening the port when
 * it is closed and running one cycle per pass while it is open. A cycle reads and acknowledges one
 * incoming frame. Then, if the station is linked, it sends the command placed in the shared cache
 * or asks a newly linked station for its model. After that it polls the station when a link check
 * is due, and finally expires overdue outcomes. An accepted command lives both in the shared cache
 * (reached through WithCache) and in the thread's reply-wait fields m_wantDataReturnType and
 * m_wantDataReturnCode, and the cache serial ties the two together. Port changes made from other
 * threads are held in m_renewedPort and swapped in at the top of the loop, while Wake on the
 * shared eventfd cuts any wait short.
 */
#include "link/CommThread.h"

#include "link/Codecs.h"
#include "link/Frame.h"
#include "link/PortFactory.h"

#include <poll.h>

#include <exception>
#include <utility>

using namespace commtiming;

namespace {

// The millisecond count is truncated to 32 bits to match the tick arithmetic.
quint32 Ms(milliseconds d) {
    return quint32(d.count());
}

}  // namespace

CommThread::CommThread() : CommThread(CommUnit()) {}

CommThread::CommThread(CommShared& shared) : CommThread(PortSettings(), shared) {}

// m_portBySettings makes SetComPort, SetBaud and SetDevicePath rebuild the port. The constructor
// that takes a ready-made port leaves it false, so RenewPort does nothing there.
CommThread::CommThread(const PortSettings& settings, CommShared& shared)
    : m_port(MakeBytePort(settings)),
      m_portBySettings(true),
      m_shared(shared),
      m_baud(settings.baud),
      m_comPort(settings.comPort),
      m_devicePath(settings.devicePath) {}

CommThread::CommThread(std::unique_ptr<BytePort> port, CommShared& shared)
    : m_port(std::move(port)), m_shared(shared) {}

CommThread::~CommThread() {
    Stop();
}

void CommThread::SetComPort(int comPort) {
    m_comPort = comPort;
    RenewPort();
}

void CommThread::SetBaud(int baud) {
    m_baud = baud;
    RenewPort();
}

void CommThread::SetDevicePath(const QString& path) {
    m_devicePath = path;
    RenewPort();
}

void CommThread::RenewPort() {
    if (!m_portBySettings) {
        return;
    }
    // The new port is built before the lock is taken, so port construction does not hold up
    // Connected or PortError.
    std::unique_ptr<BytePort> port = MakeBytePort({m_comPort, m_baud.load(), m_devicePath});
    const bool running = m_thread.joinable();
    std::unique_ptr<BytePort> replaced;  // closed and freed outside the lock
    {
        std::lock_guard lock(m_portLock);
        // While the thread runs, the new port waits in m_renewedPort until the loop takes it, and
        // Wake cuts the current wait short. While stopped, the port is swapped in directly.
        if (running) {
            m_renewedPort = std::move(port);
        } else {
            replaced = std::exchange(m_port, std::move(port));
            m_renewedPort.reset();  // left over from before the last Stop
        }
    }
    if (running) {
        m_shared.Wake();
    }
}

void CommThread::TakeRenewedPort() {
    std::unique_ptr<BytePort> replaced;
    {
        std::lock_guard lock(m_portLock);
        if (!m_renewedPort) {
            return;
        }
        replaced = std::exchange(m_port, std::move(m_renewedPort));
    }
    // Close runs outside the lock, so it does not block readers of the port state.
    replaced->Close();
    // The station on the old port is out of reach; the new port is opened at once.
    NotePortState();
    // Clearing m_openTried skips the reopen interval, so TryOpen opens the new port on the next
    // pass.
    m_openTried = false;
}

void CommThread::SetNewDeviceCallback(NewDeviceCallback callback) {
    std::lock_guard lock(m_callbackLock);
    m_newDeviceCallback = std::move(callback);
}

void CommThread::Start() {
    if (m_thread.joinable()) {
        return;
    }
    m_terminated = false;
    m_isRunning = true;  // from the start, so a caller never sees a started thread as ended
    // The thread uses this object. The destructor calls Stop, so the object is never freed while
    // the thread runs.
    m_thread = std::thread([this] { Execute(); });
}

void CommThread::Stop() {
    if (!m_thread.joinable()) {
        return;
    }
    // m_terminated is set before Wake, so any wait that wakes up sees the stop request and
    // returns.
    m_terminated = true;
    m_shared.Wake();
    m_thread.join();
}

bool CommThread::Connected() const {
    std::lock_guard lock(m_portLock);
    return m_port->Opened();
}

QString CommThread::DeviceType() const {
    std::lock_guard lock(m_deviceTypeLock);
    return m_deviceType;
}

void CommThread::SetDeviceType(const QString& type) {
    std::lock_guard lock(m_deviceTypeLock);
    m_deviceType = type;
}

QString CommThread::PortError() const {
    std::lock_guard lock(m_portLock);
    return m_port->LastOpenError();
}

QString CommThread::PortDescription() const {
    QString description;
    {
        std::lock_guard lock(m_portLock);
        description = m_port->Description();
    }
    // Falls back to the configured device path when the port gives no description.
    return description.isEmpty() ? m_devicePath : description;
}

// ---------------------------------------------------------------------------------------
// Thread body

void CommThread::Execute() {
    // The state is reset on every start, so a restarted thread begins with no linked station and a
    // link check due.
    m_deviceLinked = false;
    SetDeviceType(QString());
    m_linkCheckDue = true;
    m_isNewDeviceLink = false;
    m_wantDataReturnType = ExpectedReply::None;
    m_wasOpen = false;
    m_openTried = false;
    m_isRunning = true;
    while (!m_terminated) {
        TakeRenewedPort();
        if (!m_port->Opened()) {
            TryOpen();
        }
        if (m_port->Opened()) {
            try {
                RunCycle();
            } catch (const std::exception&) {
                // The cycle is abandoned with whatever it had gathered.
                Pause(kErrorPause);
            }
        } else {
            // With the port closed, placed commands still time out here and carry the link-down
            // flag, rather than waiting for their caller's deadline.
            CheckTimeouts();
            Pause(kClosedPortWait);
        }
        // Checking after every pass catches a port that closed during the cycle.
        NotePortState();
    }
    m_port->Close();
    m_isRunning = false;
}

void CommThread::TryOpen() {
    // Open attempts are spaced kReopenInterval apart. The first attempt after a start or a port
    // swap goes at once.
    if (m_openTried && TickDiff(m_lastOpenTry) < Ms(kReopenInterval)) {
        return;
    }
    m_openTried = true;
    m_lastOpenTry = GetTickCount32();
    try {
        m_port->Open();
    } catch (const std::exception&) {
        Pause(kErrorPause);
    }
    NotePortState();
}

// A port that went away (adapter pulled) drops the link: the station is out of reach, and
// when the port returns the link check finds a new link and the station is announced again.
void CommThread::NotePortState() {
    const bool open = m_port->Opened();
    // Only the change from open to closed counts, so a port that stays closed does not drop the
    // link again on every pass.
    if (m_wasOpen && !open) {
        m_deviceLinked = false;
        m_isNewDeviceLink = false;
        m_linkCheckDue = true;
        NoteLinkDown();
    }
    m_wasOpen = open;
}

bool CommThread::LinkDown() const {
    return !m_port->Opened() || !m_deviceLinked;
}

void CommThread::NoteLinkDown() {
    m_shared.WithCache([](CommandCache& cache) {
        // Only a placement that is waiting or being sent gets the flag. Finished outcomes are left
        // as they are.
        if (cache.state == CommandCacheState::Placed || cache.state == CommandCacheState::Sending) {
            cache.linkDown = true;
        }
    });
}

void CommThread::NoteStationGone() {
    // This guard keeps repeated calls while unlinked from marking the cache again.
    if (!m_deviceLinked) {
        return;
    }
    m_deviceLinked = false;
    m_isNewDeviceLink = false;
    m_linkCheckDue = true;
    NoteLinkDown();
}

void CommThread::RunCycle() {
    ReceiveAndDispatch();
    if (m_deviceLinked) {
        // A placed command goes before the model request.
        if (CommandWaiting()) {
            SendCachedCommand();
        } else if (m_isNewDeviceLink && m_detectDev &&
                   m_wantDataReturnType == ExpectedReply::None) {
            // Not while a command's reply is awaited: the model request would take over the
            // reply wait and the command would be left hanging until its caller gives up.
            RequestDeviceType();
        }
    }
    // Both checks run even while unlinked: the link check is how a lost station is found again.
    CheckDeviceLink();
    CheckTimeouts();
}

// ---------------------------------------------------------------------------------------
// Waiting

CommThread::Input CommThread::WaitInput(milliseconds limit, bool returnOnWake) {
    // A wake remembered from an earlier wait is delivered at once to a caller that returns on
    // wake.
    if (returnOnWake && m_wokenUp) {
        m_wokenUp = false;
        return Input::Woken;
    }
    const quint32 start = GetTickCount32();
    for (;;) {
        if (m_port->CharReady()) {
            return Input::Byte;
        }
        if (!m_port->Opened()) {
            return Input::Closed;
        }
        const quint32 elapsed = TickDiff(start);
        if (elapsed > Ms(limit)) {
            return Input::TimedOut;
        }
        // One millisecond past the limit: the limits are "more than".
        const int remaining = int(Ms(limit) - elapsed) + 1;
        switch (m_port->WaitReadable(remaining, m_shared.WakeFd())) {
            case BytePort::WaitResult::Readable:
                break;  // CharReady confirms at the top
            case BytePort::WaitResult::Closed:
                return Input::Closed;
            case BytePort::WaitResult::Woken:
                m_shared.DrainWake();
                // A stop request returns at once, whatever returnOnWake says.
                if (m_terminated) {
                    return Input::Woken;
                }
                if (returnOnWake) {
                    m_wokenUp = false;
                    return Input::Woken;
                }
                // A caller that does not return on wake keeps waiting, and the wake is kept for
                // the next first-byte wait. The newly placed command is then handled in the next
                // cycle instead of after that wait's full limit.
                m_wokenUp = true;
                break;
            case BytePort::WaitResult::TimedOut:
                // WaitReadable may time out a little early, so the limit is checked again against
                // the tick.
                if (TickDiff(start) > Ms(limit)) {
                    return Input::TimedOut;
                }
                break;
        }
    }
}

void CommThread::Pause(milliseconds duration) {
    const quint32 start = GetTickCount32();
    while (!m_terminated) {
        const quint32 elapsed = TickDiff(start);
        if (elapsed >= Ms(duration)) {
            return;
        }
        struct pollfd pfd {
            m_shared.WakeFd(), POLLIN, 0
        };
        // Wakes during a pause are drained and remembered but do not end it; only a stop ends a
        // pause early.
        if (::poll(&pfd, 1, int(Ms(duration) - elapsed)) > 0) {
            m_shared.DrainWake();
            m_wokenUp = true;
        }
    }
}

milliseconds CommThread::TransmitTime(qsizetype byteCount) const {
    if (m_baud <= 0) {
        return milliseconds(0);
    }
    // 10 bit times per byte (start, 8 data, stop), rounded up.
    const qint64 bits = qint64(byteCount) * 10;
    // 20 bytes at 9600 baud are 200 bits, so (200000 + 9599) / 9600 = 21 ms.
    return milliseconds((bits * 1000 + m_baud - 1) / m_baud);
}

// ---------------------------------------------------------------------------------------
// Receiving

CommThread::ReadResult CommThread::ReadFrame(milliseconds firstByteLimit,
                                                         milliseconds frameLimit,
                                                         bool firstByteReturnsOnWake) {
    ReadResult result;
    // When no first byte arrives, the result is empty, with no raw bytes to log.
    if (WaitInput(firstByteLimit, firstByteReturnsOnWake) != Input::Byte) {
        return result;
    }
    FrameAssembler assembler;
    const quint32 firstByteTick = GetTickCount32();
    quint32 lastByteTick = firstByteTick;
    for (;;) {
        while (m_port->CharReady()) {
            const quint8 byte = m_port->ReadChar();
            // A byte read just as the port closed is discarded.
            if (!m_port->Opened()) {
                return result;
            }
            result.raw.append(char(byte));
            lastByteTick = GetTickCount32();
            switch (assembler.Feed(byte)) {
                case FrameAssembler::Status::Complete:
                    result.frame = assembler.Frame();
                    return result;
                case FrameAssembler::Status::Failed:
                    result.damaged = assembler.Damaged();
                    return result;
                case FrameAssembler::Status::NeedMore:
                    break;
            }
            // frameLimit counts from the first byte, so a station that keeps sending cannot hold
            // the thread here.
            if (TickDiff(firstByteTick) > Ms(frameLimit)) {
                return result;
            }
        }
        const quint32 sinceLast = TickDiff(lastByteTick);
        const quint32 sinceFirst = TickDiff(firstByteTick);
        // The inter-byte gap is widened by the port's burst gap, and a negative burst gap counts
        // as 0.
        const quint32 gap = Ms(kInterByteGap) + quint32(std::max(m_port->BurstGapMs(), 0));
        if (sinceLast > gap || sinceFirst > Ms(frameLimit)) {
            return result;
        }
        // The wait ends at whichever limit comes first. With a gap of 20, sinceLast 5, frameLimit
        // 500 and sinceFirst 490, it waits min(15, 10) = 10 ms.
        const quint32 wait = std::min(gap - sinceLast, Ms(frameLimit) - sinceFirst);
        const Input input = WaitInput(milliseconds(wait), false);
        // A wake that is not a stop is ignored here, so the frame can finish.
        if (input == Input::Closed || (input == Input::Woken && m_terminated)) {
            return result;
        }
    }
}

void CommThread::ReceiveAndDispatch() {
    // The tick is taken before the wait, so the log line carries the time the read began.
    const quint32 tick = GetTickCount32();
    const ReadResult read = ReadFrame(kFirstByteWait, kFrameLimit, true);
    WriteLogLine(read.raw, tick);
    if (read.damaged) {
        HandleDamagedFrame(read.raw);
        return;
    }
    if (read.frame.isEmpty() || !IsValidFrame(read.frame)) {
        return;
    }
    const quint8 code = FrameCode(read.frame);
    // Every valid frame except device acknowledgements and trace frames is acknowledged, including
    // replies nobody awaits.
    if (code != kDeviceAckCode && code != kTraceCode) {
        const QByteArray ack = PcAckFrame();
        m_port->PutString(ack);
        WriteLogLine(ack);
    }
    if (code == kDeviceAckCode) {
        return;  // a late acknowledgement
    }
    if (code == kTraceCode) {
        HandleTraceFrame(read.frame);
        return;
    }
    // A frame whose code does not match the awaited reply is acknowledged above and then dropped.
    switch (m_wantDataReturnType) {
        case ExpectedReply::None:
            break;
        case ExpectedReply::Command:
            if (code == m_wantDataReturnCode) {
                StoreCommandReply(read.frame);
                m_wantDataReturnType = ExpectedReply::None;
            }
            break;
        case ExpectedReply::DeviceType:
            if (code == m_wantDataReturnCode) {
                HandleDeviceTypeReply(read.frame);
                m_wantDataReturnType = ExpectedReply::None;
            }
            break;
    }
}

bool CommThread::WaitForByte(milliseconds limit) {
    return WaitInput(limit, false) == Input::Byte;
}

bool CommThread::WaitForAck(milliseconds limit) {
    const ReadResult read = ReadFrame(limit, kFrameLimit, false);
    WriteLogLine(read.raw);
    if (read.frame.isEmpty() || !IsValidFrame(read.frame)) {
        return false;
    }
    const QByteArray payload = FramePayload(read.frame);
    // Only a device acknowledgement whose first payload byte is 0x30 counts. Any other payload is
    // treated as no acknowledgement.
    return FrameCode(read.frame) == kDeviceAckCode && !payload.isEmpty() &&
           quint8(payload.at(0)) == 0x30;
}

// ---------------------------------------------------------------------------------------
// Sending

bool CommThread::IsBusBusy() {
    const QByteArray poll(1, char(kPollByte));
    m_port->PutString(poll);
    WriteLogLine(poll);
    // No answer counts as busy, so the command stays placed for a later cycle.
    if (!WaitForByte(kReadyWait)) {
        // As many unanswered polls in a row as a link check makes: the station is gone, also
        // while the link checks are off (DetectDev) and a command keeps polling alone. Not
        // while tracing: no link check would find the station again then.
        if (++m_unansweredPolls >= kPollsPerLinkCheck && !m_tracing) {
            NoteStationGone();
        }
        return true;
    }
    // Any answer, ready or not, resets the unanswered count.
    m_unansweredPolls = 0;
    const quint8 byte = m_port->ReadChar();
    WriteLogLine(QByteArray(1, char(byte)));
    // Any byte other than kReadyByte means busy.
    return byte != kReadyByte;
}

bool CommThread::CommandWaiting() {
    // While a reply is awaited, no other command is sent.
    if (m_wantDataReturnType != ExpectedReply::None) {
        return false;
    }
    return m_shared.WithCache([](CommandCache& cache) {
        if (cache.state != CommandCacheState::Placed || cache.tries >= kMaxTransmissions) {
            return false;
        }
        // The first transmission goes at once. Each repeat waits kRetransmitGap after the last one
        // went unacknowledged.
        return !(cache.tries > 0 && TickDiff(cache.sendTick) < Ms(kRetransmitGap));
    });
}

void CommThread::SendCachedCommand() {
    // A busy bus leaves the command placed and uses none of its tries.
    if (IsBusBusy()) {
        return;
    }
    struct Taken {
        QByteArray frame;
        bool wantReturn = false;
        quint64 serial = 0;
        bool valid = false;
    };
    const Taken taken = m_shared.WithCache([this](CommandCache& cache) {
        Taken t;
        if (cache.state != CommandCacheState::Placed) {
            return t;  // the caller gave up meanwhile
        }
        t.frame = cache.request;
        // A time-out of 0 means the default reply wait, and a negative one counts as 0.
        m_cmdExecuteTimeOut = cache.timeoutMs == 0 ? Ms(kDefaultReplyWait)
                                                       : quint32(std::max(cache.timeoutMs, 0));
        // Once Sending, the command is out of reach of the placement time-out in CheckTimeouts,
        // which only expires Placed commands.
        cache.state = CommandCacheState::Sending;
        ++cache.tries;
        t.wantReturn = cache.wantsReply;
        t.serial = cache.serial;
        t.valid = true;
        return t;
    });
    if (!taken.valid) {
        return;
    }
    // The serial records which placement an awaited reply belongs to.
    m_sendingSerial = taken.serial;
    m_port->PutString(taken.frame);
    WriteLogLine(taken.frame);
    // The acknowledgement wait starts once the frame is on the line.
    const bool acked = WaitForAck(kAckWait + TransmitTime(taken.frame.size()));
    const quint32 now = GetTickCount32();
    if (!acked) {
        // Without an acknowledgement, the command goes back to Placed with sendTick set so
        // CommandWaiting spaces the repeat. This only happens while this same placement is still
        // Sending.
        m_shared.WithCache([&](CommandCache& cache) {
            if (cache.serial == taken.serial && cache.state == CommandCacheState::Sending) {
                cache.state = CommandCacheState::Placed;
                cache.sendTick = now;
            }
        });
    } else if (taken.wantReturn) {
        // The cache stays Sending until a reply with the same code is stored or CheckTimeouts
        // expires the wait.
        m_wantDataReturnType = ExpectedReply::Command;
        m_wantDataReturnCode = FrameCode(taken.frame);
        m_readReturnCmdStartTime = now;
    } else {
        // When no reply is wanted, the acknowledgement alone completes the exchange.
        m_shared.WithCache([&](CommandCache& cache) {
            if (cache.serial == taken.serial && cache.state == CommandCacheState::Sending) {
                cache.state = CommandCacheState::Returned;
            }
        });
    }
    // Any exchange counts as traffic and puts off the next link check.
    m_lastLinkCheckTick = now;
}

void CommThread::RequestDeviceType() {
    const QByteArray request = ModelRequestFrame();
    m_port->PutString(request);
    WriteLogLine(request);
    // Without an acknowledgement, m_isNewDeviceLink stays true, so the model is asked for again in
    // a later idle cycle.
    if (WaitForAck(kModelAckWait + TransmitTime(request.size()))) {
        m_wantDataReturnType = ExpectedReply::DeviceType;
        m_wantDataReturnCode = kModelCode;
        m_readReturnCmdStartTime = GetTickCount32();
        m_cmdExecuteTimeOut = Ms(kDefaultReplyWait);
        m_isNewDeviceLink = false;
    }
    m_lastLinkCheckTick = GetTickCount32();
}

void CommThread::CheckDeviceLink() {
    // With DetectDev off the link is not probed, but a station that went is looked for until it
    // answers again (its model is asked for once DetectDev is back on).
    if (m_tracing || m_wantDataReturnType != ExpectedReply::None ||
        (!m_detectDev && m_deviceLinked)) {
        return;
    }
    // A check runs when one is due, or after more than kLinkCheckQuiet ms without an exchange.
    if (!m_linkCheckDue && TickDiff(m_lastLinkCheckTick) <= Ms(kLinkCheckQuiet)) {
        return;
    }
    bool present = false;
    const QByteArray poll(1, char(kPollByte));
    // Up to kPollsPerLinkCheck polls are sent, stopping at the first ready answer. Any other
    // answer or silence leads to a pause and another poll.
    for (int attempt = 0; attempt < kPollsPerLinkCheck && !present && !m_terminated; ++attempt) {
        m_port->PutString(poll);
        WriteLogLine(poll);
        if (WaitForByte(kReadyWait)) {
            const quint8 byte = m_port->ReadChar();
            WriteLogLine(QByteArray(1, char(byte)));
            present = byte == kReadyByte;
        }
        if (!present) {
            Pause(kErrorPause);
        }
        if (!m_port->Opened()) {
            return;  // went away meanwhile: NotePortState drops the link
        }
    }
    // Being stopped partway through the polls does not declare the station gone.
    if (m_terminated && !present) {
        return;
    }
    m_unansweredPolls = 0;
    if (!present) {
        NoteStationGone();
    }
    // A new link is only the change from unlinked to present. The old model is cleared, so
    // DeviceType stays empty until the model reply arrives.
    m_isNewDeviceLink = present && !m_deviceLinked;
    if (m_isNewDeviceLink) {
        SetDeviceType(QString());
    }
    m_deviceLinked = present;
    m_lastLinkCheckTick = GetTickCount32();
    m_linkCheckDue = false;
}

// ---------------------------------------------------------------------------------------
// Outcomes

void CommThread::CheckTimeouts() {
    switch (m_wantDataReturnType) {
        case ExpectedReply::Command: {
            // Once a transmission is acknowledged the reply wait runs its full time-out,
            // whichever transmission it was.
            const bool expired = TickDiff(m_readReturnCmdStartTime) >= m_cmdExecuteTimeOut;
            const bool linkDown = LinkDown();
            const bool stillWanted = m_shared.WithCache([&](CommandCache& cache) {
                // A serial that does not match means the caller gave up and placed another
                // command.
                if (cache.serial != m_sendingSerial) {
                    return false;  // its caller gave up and placed another command
                }
                // State None means the caller has already left, so the outcome is not written.
                if (expired && cache.state != CommandCacheState::None) {
                    cache.state = CommandCacheState::TimedOut;
                    cache.replyFrame.clear();
                    cache.linkDown = cache.linkDown || linkDown;
                }
                // Only a command still Sending keeps the reply wait open.
                return cache.state == CommandCacheState::Sending;
            });
            if (expired || !stillWanted) {
                m_wantDataReturnType = ExpectedReply::None;
            }
            break;
        }
        case ExpectedReply::DeviceType:
            if (TickDiff(m_readReturnCmdStartTime) >= m_cmdExecuteTimeOut) {
                m_wantDataReturnType = ExpectedReply::None;
            }
            break;
        case ExpectedReply::None: {
            // A command given up while the port is closed or no station answers was never the
            // station's to answer: the caller learns that the link was lost.
            const bool linkDown = LinkDown();
            m_shared.WithCache([linkDown](CommandCache& cache) {
                if (cache.state == CommandCacheState::Placed &&
                    (cache.tries >= kMaxTransmissions ||
                     TickDiff(cache.placeTick) > quint32(std::max(cache.timeoutMs, 0)))) {
                    cache.state = CommandCacheState::TimedOut;
                    cache.replyFrame.clear();
                    cache.linkDown = cache.linkDown || linkDown;
                }
            });
            break;
        }
    }
}

void CommThread::StoreCommandReply(const QByteArray& frame) {
    m_shared.WithCache([&](CommandCache& cache) {
        // The reply only lands on the placement that was sent and is still waiting for it.
        if (cache.serial == m_sendingSerial && cache.state == CommandCacheState::Sending) {
            cache.replyFrame = frame;
            cache.state = CommandCacheState::Returned;
        }
    });
}

void CommThread::HandleDeviceTypeReply(const QByteArray& frame) {
    // A frame that parses to another type gives null and is ignored.
    std::unique_ptr<Reply37Model> model = OwnedReplyAs<Reply37Model>(ParseReply(frame));
    if (!model) {
        return;
    }
    SetDeviceType(model->Model());
    NewDeviceCallback callback;
    {
        std::lock_guard lock(m_callbackLock);
        // The callback is copied under the lock and called outside it, so SetNewDeviceCallback is
        // not held up while it runs.
        callback = m_newDeviceCallback;
    }
    if (callback) {
        callback(std::move(model));
    }
}

void CommThread::HandleTraceFrame(const QByteArray& frame) {
    // Trace frames are acknowledged elsewhere, but they are kept only while tracing is on.
    if (!m_tracing) {
        return;
    }
    std::unique_ptr<Reply91TraceFrame> trace = OwnedReplyAs<Reply91TraceFrame>(ParseReply(frame));
    if (trace) {
        m_shared.AppendTraceFrame(std::move(trace));
    }
}

void CommThread::HandleDamagedFrame(const QByteArray& received) {
    // Only a trace frame: any other damaged frame is dropped, as before (its sender repeats it
    // or its caller times out).
    if (m_tracing && FrameCode(received) == kTraceCode) {
        m_shared.AppendTraceFrame(Reply91TraceFrame::Damaged(received));
    }
}

void CommThread::WriteLogLine(const QByteArray& bytes, quint32 tick) {
    // Logging is skipped entirely when m_writeLog is off.
    if (m_writeLog) {
        m_shared.WriteLogLine(bytes, tick);
    }
}
