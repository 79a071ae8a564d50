/*
 * Implements the shared unit. A blocking caller hands one request frame to the communication
 * thread through the single cache slot and waits on a condition variable for the outcome, while an
 * eventfd wakes the thread. The thread changes the slot only through WithCache, which notifies the
 * waiting caller after each change. The traffic log and the trace buffer are separate queues, each
 * under its own lock, that the pages empty through the Take functions. The free functions at the
 * end forward to the one function-local static instance.
 */
#include "link/CommShared.h"

#include "link/Codecs.h"
#include "link/Frame.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>

// Reading an eventfd resets its counter, so any number of Wake calls before a DrainWake count as
// one readable event. The nonblocking flag lets DrainWake return at once when nothing was
// signalled.
CommShared::CommShared() : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CommShared::~CommShared() {
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
    }
}

void CommShared::Wake() {
    const eventfd_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void CommShared::DrainWake() {
    eventfd_t value = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &value, sizeof value);
}

ExchangeResult CommShared::ExecuteCommand(DeviceCommand& request) {
    // The caller lock is held for the whole exchange, so a second caller cannot overwrite the slot
    // while the thread is still using it.
    std::lock_guard turn(m_callerLock);
    const int timeout = request.TimeOutLen();
    const QByteArray frame = BuildFrame(request);
    // A TimeOutLen of 3000 gives a 5000 ms deadline. A negative time-out counts as 0, which gives
    // 2000 ms.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(std::max(timeout, 0) + kCallerGraceMs);
    std::unique_lock lock(m_cacheLock);
    // Every field is reset so nothing of the earlier placement carries over. The new serial lets
    // the thread drop outcomes that belong to a caller that has already given up.
    m_cache.state = CommandCacheState::Placed;
    m_cache.request = frame;
    m_cache.replyFrame.clear();
    m_cache.timeoutMs = timeout;
    m_cache.tries = 0;
    m_cache.wantsReply = request.WantReturnData();
    m_cache.sendTick = 0;
    m_cache.placeTick = GetTickCount32();
    m_cache.serial = ++m_nextSerial;
    m_cache.linkDown = false;
    lock.unlock();
    Wake();
    lock.lock();

    // wait_until returns false when the deadline passes while the state is neither Returned nor
    // TimedOut.
    const bool ended = m_cacheChanged.wait_until(lock, deadline, [this] {
        return m_cache.state == CommandCacheState::Returned ||
               m_cache.state == CommandCacheState::TimedOut;
    });
    ExchangeResult result;
    QByteArray reply;
    // When the deadline passes while the thread is still sending, the exchange is reported as
    // timed out. linkLost takes whatever the thread recorded up to then.
    if (ended && m_cache.state == CommandCacheState::Returned) {
        reply = m_cache.replyFrame;
        result.succeeded = true;
    } else {
        result.timedOut = true;
        result.linkLost = m_cache.linkDown;
        result.errorText = ended ? m_cache.replyFrame : QByteArray();
    }
    // Setting the state back to None frees the slot. The thread's later checks, which require
    // Sending or a matching serial, then leave it alone.
    m_cache.state = CommandCacheState::None;
    lock.unlock();

    if (result.succeeded && request.WantReturnData()) {
        // The reply frame was copied under the lock, so parsing runs outside it.
        result.reply = ParseReply(reply);
    }
    return result;
}

QStringList CommShared::TakeLogLines() {
    std::lock_guard lock(m_logLock);
    QStringList lines(m_logLines.begin(), m_logLines.end());
    m_logLines.clear();
    return lines;
}

void CommShared::WriteLogLine(const QByteArray& bytes, quint32 tick) {
    if (bytes.isEmpty()) {
        return;
    }
    // Tick 123456 with bytes 02 AF gives "123456:   02AF".
    const QString line = QString::number(tick == 0 ? GetTickCount32() : tick) +
                         QStringLiteral(":   ") + QString::fromLatin1(BytesToHexStr(bytes));
    std::lock_guard lock(m_logLock);
    m_logLines.push_back(line);
    while (m_logLines.size() > std::size_t(kMaxLogLines)) {
        m_logLines.pop_front();
    }
}

std::vector<std::unique_ptr<Reply91TraceFrame>> CommShared::TakeTraceFrames() {
    std::lock_guard lock(m_traceLock);
    std::vector<std::unique_ptr<Reply91TraceFrame>> frames;
    // Swapping hands the whole buffer over under the lock without copying the records.
    frames.swap(m_traceFrames);
    return frames;
}

void CommShared::ClearTraceFrames() {
    std::vector<std::unique_ptr<Reply91TraceFrame>> frames = TakeTraceFrames();
    // freed here, outside the lock
}

void CommShared::AppendTraceFrame(std::unique_ptr<Reply91TraceFrame> frame) {
    if (!frame) {
        return;
    }
    std::lock_guard lock(m_traceLock);
    m_traceFrames.push_back(std::move(frame));
}

CommShared& CommUnit() {
    // A function-local static is built on its first use, and C++11 makes that initialisation
    // thread-safe.
    static CommShared unit;
    return unit;
}

ExchangeResult ExecuteCommand(DeviceCommand& request) {
    return CommUnit().ExecuteCommand(request);
}

QStringList TakeLogLines() {
    return CommUnit().TakeLogLines();
}

std::vector<std::unique_ptr<Reply91TraceFrame>> TakeTraceFrames() {
    return CommUnit().TakeTraceFrames();
}

void ClearTraceFrames() {
    CommUnit().ClearTraceFrames();
}
