/*
 * Runs the station side of the bus one byte or one tick at a time, and puts what is to be sent
 * into `out` instead of writing to a port. OnByte assembles request frames, and HandleFrame
 * answers them under the SimFaults held in StationCore. OnTick drops stale partial frames and
 * sends trace frames when the line is quiet, and NextDeadline tells the caller when to tick next.
 * Shared fields are read and changed only under m_core.mutex.
 */
#include "sim/StationEngine.h"

#include "link/Codecs.h"
#include "link/Frame.h"

namespace {

// These are the payloads of the device acknowledgement: "0" means the request was taken, "1" means
// it was refused.
const QByteArray kAccepted("0");
const QByteArray kRefused("1");

// Junk that is neither a frame start nor a ready byte.
constexpr quint8 kNoise[] = {0xFF, 0x00, 0x55, 0x80, 0x7E, 0x11};

}  // namespace

StationEngine::StationEngine(StationCore& core, HandlerRegistry handlers)
    : m_core(core), m_handlers(std::move(handlers)) {}

void StationEngine::Reset() {
    m_rx.clear();
    m_expected = 0;
}

// Between frames, a poll byte is answered at once with the ready byte unless noReadyByte is set,
// and a start byte opens a frame. A frame is STX, code, two length bytes, payload, checksum and
// ETX. Once four bytes are in, the expected size is the payload length plus six; a length of 12
// gives 18 bytes.
void StationEngine::OnByte(quint8 byte, Clock::time_point now, std::vector<Emit>& out) {
    m_lastRx = now;
    if (m_rx.isEmpty()) {
        if (byte == kPollByte) {
            std::lock_guard lock(m_core.mutex);
            if (!m_core.faults.noReadyByte) {
                out.push_back({QByteArray(1, char(kReadyByte)), {}});
            }
        } else if (byte == kStx) {
            m_rx.append(char(byte));
        }
        return;  // anything else between frames is ignored
    }
    m_rx.append(char(byte));
    if (m_rx.size() == 4) {
        const quint8 hi = quint8(m_rx.at(2));
        const quint8 lo = quint8(m_rx.at(3));
        qint64 length = -1;
        // Both length bytes must be at least 0x30 before they are decoded. A decode that throws
        // counts as a bad length, and a bad length drops the partial frame and counts it as
        // rejected.
        if (hi >= 0x30 && lo >= 0x30) {
            try {
                length = BcdBytesToInt(m_rx.mid(2, 2));
            } catch (const std::exception&) {
                length = -1;
            }
        }
        if (length < 0 || length > kMaxPayloadLength) {
            Reset();
            std::lock_guard lock(m_core.mutex);
            ++m_core.rejectedFrames;
            return;
        }
        m_expected = int(length) + 6;
    }
    if (m_expected == 0 || m_rx.size() < m_expected) {
        return;
    }
    // The buffer is cleared before validation, so the next byte starts afresh whatever happens to
    // this frame. The checksum covers everything except the last two bytes, which are the checksum
    // itself and ETX.
    const QByteArray frame = m_rx;
    Reset();
    const bool valid = quint8(frame.back()) == kEtx && CalcChecksum(frame.left(frame.size() - 2)) ==
                                                           quint8(frame.at(frame.size() - 2));
    if (!valid) {
        std::lock_guard lock(m_core.mutex);
        ++m_core.rejectedFrames;
        return;
    }
    HandleFrame(frame, out);
}

// Every valid frame is logged before any fault decides the answer, so tests also see frames that
// the station then ignores. A full log loses its oldest half first: at 20000 frames, the first
// 10000 go.
void StationEngine::HandleFrame(const QByteArray& frame, std::vector<Emit>& out) {
    const quint8 code = quint8(frame.at(1));
    const QByteArray payload = frame.mid(4, frame.size() - 6);
    {
        std::lock_guard lock(m_core.mutex);
        if (m_core.receivedFrames.size() >= StationCore::kMaxLoggedFrames) {
            m_core.receivedFrames.erase(
                m_core.receivedFrames.begin(),
                m_core.receivedFrames.begin() + StationCore::kMaxLoggedFrames / 2);
        }
        m_core.receivedFrames.push_back(frame);
        SimFaults& faults = m_core.faults;
        if (code == kPcAckCode || code == kDeviceAckCode) {
            // The PC's acknowledgement of a reply: nothing to answer.
        } else if (faults.dropAcks > 0) {
            --faults.dropAcks;  // not heard: no acknowledgement, nothing done
        } else if (faults.refuseAck) {
            Send(StuffedFrame(kDeviceAckCode, kRefused), faults, {}, out, false);
        } else {
            HandlerOutcome outcome = HandlerOutcome::Refused();
            if (const CommandHandler* handler = m_handlers.Find(code)) {
                // A write the station answers as taken but forgets (SimFaults::keepOldCode).
                std::optional<DeviceState> kept;
                // The state is copied before the handler runs and restored after it, so a reply
                // built by the handler shows the change while the station keeps the old state.
                if (faults.KeepsOld(code))
                    kept = m_core.state;
                HandlerContext ctx{m_core.state, faults};
                try {
                    outcome = (*handler)(payload, ctx);
                } catch (const std::exception&) {
                    outcome = HandlerOutcome::Refused();  // a request the station cannot read
                }
                if (kept)
                    m_core.state = std::move(*kept);
            }
            // hangUpSkip is decremented only when the code matches, so it counts matching requests
            // to let through: with 1, the first is answered and the second hangs up. The handler
            // has already run, so its change stands. The fault is cleared so it fires once, and
            // the return skips the quiet and armed faults below.
            if (faults.hangUpOnCode == int(code) && faults.hangUpSkip-- <= 0) {
                // Taken, but the line goes before the acknowledgement leaves.
                const auto downFor = std::chrono::milliseconds(faults.hangUpForMs);
                faults.hangUpOnCode = -1;
                faults.hangUpSkip = 0;
                faults.hangUpForMs = 0;
                out.push_back({QByteArray(), {}, true, downFor});
                m_core.changed.notify_all();
                return;
            }
            // Acknowledgements are sent with corruptible set to false, so corruptChecksum alters
            // only replies and trace frames.
            Send(StuffedFrame(kDeviceAckCode, outcome.accepted ? kAccepted : kRefused), faults, {},
                 out, false);
            if (outcome.accepted && outcome.reply && !faults.noReply) {
                Send(StuffedFrame(code, *outcome.reply), faults,
                     std::chrono::milliseconds(faults.replyDelayMs), out, true);
            }
            if (faults.quietAfterCode == int(code)) {
                // The station stops answering right after this request, whatever the pace.
                faults.quietAfterCode = -1;
                faults.refuseAck = true;
                faults.noReply = true;
            }
            // `faults` refers to m_core.faults, so the armed set replaces it only after this
            // request's answer is already in `out`. With armAfterAnswers set to 2, the swap
            // happens on the second matching request.
            if (m_core.armAfterCode == int(code) && --m_core.armAfterAnswers <= 0) {
                m_core.armAfterCode = -1;
                faults = m_core.armedFaults;
            }
        }
    }
    m_core.changed.notify_all();
}

void StationEngine::Send(const QByteArray& frame, const SimFaults& faults, Clock::duration delay,
                         std::vector<Emit>& out, bool corruptible) {
    QByteArray bytes = frame;
    if (corruptible && faults.corruptChecksum && bytes.size() >= 2) {
        // The checksum byte is never below 0x30, so +1 (or 0xFE for 0xFF) cannot make a delimiter.
        char& sum = bytes[bytes.size() - 2];
        sum = quint8(sum) == 0xFF ? char(0xFE) : char(quint8(sum) + 1);
    }
    // The noise index carries over between calls: with noiseBytes 3, one frame gets the first
    // three table entries and the next frame gets the following three.
    for (int i = 0; i < faults.noiseBytes; ++i) {
        bytes.append(char(kNoise[m_noiseSeq++ % sizeof kNoise]));
    }
    out.push_back({bytes, delay});
}

// A partial frame older than kInterByteLimit is dropped and counted as rejected. The tracing flags
// are cached in members for SendsBackToBack and NextDeadline. When tracing turns on, the first
// generated frame waits one full interval.
void StationEngine::OnTick(Clock::time_point now, bool lineBusy, std::vector<Emit>& out) {
    if (!m_rx.isEmpty() && now - m_lastRx > kInterByteLimit) {
        Reset();
        std::lock_guard lock(m_core.mutex);
        ++m_core.rejectedFrames;
    }
    std::lock_guard lock(m_core.mutex);
    m_backToBack = m_core.state.tracing && m_core.traceBackToBack;
    const bool tracing = m_core.state.tracing && (m_core.traceIntervalMs > 0 || m_backToBack);
    m_tracePending = tracing || !m_core.pendingTraces.empty();
    if (!tracing) {
        m_traceArmed = false;
    } else if (!m_traceArmed) {
        m_traceArmed = true;
        m_nextTrace = now + std::chrono::milliseconds(m_core.traceIntervalMs);
    }
    // Nothing is sent while earlier output is still queued, while a request is arriving, or within
    // kTraceQuiet of the PC's last byte. At most one trace frame goes out per tick, and injected
    // payloads go before generated ones.
    if (!m_tracePending || lineBusy || !m_rx.isEmpty() || now - m_lastRx < kTraceQuiet) {
        return;
    }
    if (!m_core.pendingTraces.empty()) {
        const QByteArray payload = m_core.pendingTraces.front();
        m_core.pendingTraces.pop_front();
        Send(StuffedFrame(kTraceCode, payload), m_core.faults, {}, out, true);
        ++m_core.traceFramesSent;
    } else if (tracing && (m_backToBack || now >= m_nextTrace)) {
        Send(StuffedFrame(kTraceCode, GenerateTracePayload(m_core.state, m_traceSeq++)),
             m_core.faults, {}, out, true);
        ++m_core.traceFramesSent;
        m_nextTrace = now + std::chrono::milliseconds(m_core.traceIntervalMs);
    }
}

bool StationEngine::SendsBackToBack(Clock::time_point now) const {
    return m_backToBack && m_rx.isEmpty() && now - m_lastRx >= kTraceQuiet;
}

// The partial-frame deadline is 1 ms past the limit because OnTick tests strictly greater. The
// trace deadline is the later of the end of the quiet time and the next interval. When only
// injected frames are waiting, it is the end of the quiet time alone: a last byte at t gives t +
// 60 ms.
std::optional<StationEngine::Clock::time_point> StationEngine::NextDeadline() const {
    std::optional<Clock::time_point> next;
    auto consider = [&next](Clock::time_point t) {
        if (!next || t < *next)
            next = t;
    };
    if (!m_rx.isEmpty()) {
        consider(m_lastRx + kInterByteLimit + std::chrono::milliseconds(1));
    }
    if (m_tracePending) {
        // Look again soon: the quiet time, the interval, or injected frames.
        consider(
            std::max(m_lastRx + kTraceQuiet, m_traceArmed ? m_nextTrace : Clock::time_point{}));
    }
    return next;
}
