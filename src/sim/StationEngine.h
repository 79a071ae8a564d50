#pragma once
// The device side of the bus, without any I/O: bytes from the PC go in, timed byte strings to
// send come out. It answers poll bytes, reads request frames by their length field (the PC
// never stuffs), acknowledges them, runs the command handlers and sends their replies, and
// sends trace frames while tracing.

#include "sim/DeviceState.h"
#include "sim/SimFaults.h"
#include "sim/StationHandlers.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

// What the station and the tests share; every field is guarded by `mutex`.
struct StationCore {
    // The frame log keeps at most this many frames (the older half is dropped when full).
    static constexpr size_t kMaxLoggedFrames = 20000;

    std::mutex mutex;
    std::condition_variable changed;  // notified for each frame received
    DeviceState state;
    SimFaults faults;
    // Faults that take over from `faults` once armAfterAnswers requests with armAfterCode have
    // been answered (-1 = none waiting): a test arms them before the PC links, and they start
    // with the operation that follows the link's model request (0x37), not before.
    SimFaults armedFaults;
    int armAfterCode = -1;
    int armAfterAnswers = 1;
    std::vector<QByteArray> receivedFrames;  // every valid frame from the PC, as received
    int rejectedFrames = 0;                  // frames with a bad length, checksum or end byte
    std::deque<QByteArray> pendingTraces;    // trace payloads to send when the line is quiet
    int traceIntervalMs = 1000;              // 0: trace frames only on request
    bool traceBackToBack = false;            // while tracing, one frame right after the other
    quint64 traceFramesSent = 0;             // trace frames queued for sending so far
    quint64 bytesReceived = 0;
    quint64 bytesSent = 0;
};

class StationEngine {
public:
    using Clock = std::chrono::steady_clock;
    struct Emit {
        QByteArray bytes;
        Clock::duration delay{};    // send no earlier than this after now
        bool hangUp = false;        // pull the line here (SimFaults::hangUpOnCode); no bytes
        Clock::duration downFor{};  // with hangUp: the line comes back after this (0: stays down)
    };

    // A partial request is dropped after this long without a byte.
    static constexpr auto kInterByteLimit = std::chrono::milliseconds(100);
    // Unasked trace frames wait for this much quiet after the last byte from the PC.
    static constexpr auto kTraceQuiet = std::chrono::milliseconds(60);

    StationEngine(StationCore& core, HandlerRegistry handlers);

    void OnByte(quint8 byte, Clock::time_point now, std::vector<Emit>& out);
    // Timers: partial-frame limit and trace frames. `lineBusy`: output is still queued.
    void OnTick(Clock::time_point now, bool lineBusy, std::vector<Emit>& out);
    // Tracing back to back with the line quiet: the next trace frame goes out as soon as the
    // line is free, so the caller should tick again at once when it is.
    bool SendsBackToBack(Clock::time_point now) const;
    // When OnTick next has something to do.
    std::optional<Clock::time_point> NextDeadline() const;
    // Forget any partial frame (the line was pulled).
    void Reset();

private:
    void HandleFrame(const QByteArray& frame, std::vector<Emit>& out);
    void Send(const QByteArray& frame, const SimFaults& faults, Clock::duration delay,
              std::vector<Emit>& out, bool corruptible);

    StationCore& m_core;
    HandlerRegistry m_handlers;
    QByteArray m_rx;
    int m_expected = 0;  // frame length once the length field is read
    Clock::time_point m_lastRx{};
    Clock::time_point m_nextTrace{};
    bool m_traceArmed = false;
    bool m_tracePending = false;  // cached: tracing on or injected frames waiting
    bool m_backToBack = false;    // cached: tracing back to back
    quint32 m_traceSeq = 0;
    quint32 m_noiseSeq = 0;
};
