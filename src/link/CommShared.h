#pragma once
// What the pages and the communication thread share: the one-slot command cache with the
// blocking ExecuteCommand, the traffic log and the trace buffer. Each has its own lock;
// no code holds two of them at once. One instance (CommUnit()) lives for the whole run,
// so ExecuteCommand keeps its deadline even while no thread runs.

#include "link/DeviceCommand.h"
#include "link/TraceCommands.h"

#include <QByteArray>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// The outcome of one exchange.
struct ExchangeResult {
    std::unique_ptr<DeviceCommand> reply;  // the parsed reply, owned by the caller
    bool succeeded = false;     // acknowledged and, when a reply was wanted, answered
    bool timedOut = false;  // ended without success
    QByteArray errorText;          // reserved; empty in every outcome
    // Ended without success while the link was down: the port closed, or the door station not
    // answering its polls, at some time during the exchange. Not the station's answer: the
    // exchange may be repeated once the link is back (LinkLoss.h in ops).
    bool linkLost = false;
};

// Where the placed command stands: placed by a caller, being sent (or its reply awaited),
// returned with its outcome, or given up.
enum class CommandCacheState { None, Placed, Sending, Returned, TimedOut };

struct CommandCache {
    QByteArray request;   // the complete request frame
    int timeoutMs = 0;  // the request's TimeOutLen, ms
    CommandCacheState state = CommandCacheState::None;
    QByteArray replyFrame;  // the reply frame once received
    int tries = 0;      // transmissions made so far
    bool wantsReply = false;
    quint32 sendTick = 0;   // when the last unacknowledged transmission was given up
    quint32 placeTick = 0;  // when the caller placed the command
    // Which placement this is; an outcome of an earlier placement (its caller has given up)
    // never lands on a later one.
    quint64 serial = 0;
    // The thread saw the link down while this placement was waiting or being sent (the port
    // went away, or the station stopped answering its polls); cleared by the next placement.
    bool linkDown = false;
};

class CommShared {
public:
    // Oldest lines are dropped past this count: about 20 minutes of an idle bus polled twice
    // a second, or a few thousand exchanges, which is more than anyone reads in the viewer.
    static constexpr int kMaxLogLines = 10000;
    // Extra time the caller allows beyond the command's own time-out.
    static constexpr int kCallerGraceMs = 2000;

    CommShared();
    ~CommShared();
    CommShared(const CommShared&) = delete;
    CommShared& operator=(const CommShared&) = delete;

    // Blocking exchange of one packed request. Returns by the request's TimeOutLen + 2000 ms
    // at the latest, whatever the thread does (callers that overlap take turns). Never call
    // it on the communication thread itself (from the new-device callback): that thread
    // would be waiting for itself until the deadline.
    ExchangeResult ExecuteCommand(DeviceCommand& request);

    // All log lines, oldest first; the log is emptied.
    QStringList TakeLogLines();
    // Appends "tick:   HEX" (tick 0 stands for now). The caller checks WriteLog.
    void WriteLogLine(const QByteArray& bytes, quint32 tick);

    // All captured trace records in arrival order; the buffer is emptied.
    std::vector<std::unique_ptr<Reply91TraceFrame>> TakeTraceFrames();
    void ClearTraceFrames();
    void AppendTraceFrame(std::unique_ptr<Reply91TraceFrame> frame);

    // The thread's side of the command cache: runs `f` on the cache under its lock and
    // wakes the waiting caller afterwards (outcomes are set inside `f`).
    template <class F>
    auto WithCache(F&& f) {
        std::lock_guard lock(m_cacheLock);
        struct Notify {
            std::condition_variable& cv;
            ~Notify() { cv.notify_all(); }
        } notify{m_cacheChanged};
        return f(m_cache);
    }

    // Descriptor that becomes readable when the thread should look again (a command was
    // placed, or the thread is asked to stop). The thread drains it with DrainWake.
    int WakeFd() const { return m_wakeFd; }
    void Wake();
    void DrainWake();

private:
    // Callers take turns: a second caller waits for the first exchange to end instead of
    // overwriting the one slot under it.
    std::mutex m_callerLock;
    std::mutex m_cacheLock;
    std::condition_variable m_cacheChanged;
    CommandCache m_cache;
    quint64 m_nextSerial = 0;

    std::mutex m_logLock;
    std::deque<QString> m_logLines;

    std::mutex m_traceLock;
    std::vector<std::unique_ptr<Reply91TraceFrame>> m_traceFrames;

    int m_wakeFd = -1;
};

// The instance the window, the pages and the command-line tool share with the thread.
CommShared& CommUnit();

// The unit's functions, on CommUnit().
ExchangeResult ExecuteCommand(DeviceCommand& request);
QStringList TakeLogLines();
std::vector<std::unique_ptr<Reply91TraceFrame>> TakeTraceFrames();
void ClearTraceFrames();
