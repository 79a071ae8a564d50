#include "CommShared.h"

#include "Codecs.h"
#include "Frame.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>

TCommShared::TCommShared() : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

TCommShared::~TCommShared() {
    if (m_wakeFd >= 0) {
        ::close(m_wakeFd);
    }
}

void TCommShared::Wake() {
    const eventfd_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void TCommShared::DrainWake() {
    eventfd_t value = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &value, sizeof value);
}

TCmdExecuteResult TCommShared::ExecuteCommand(TBaseDeviceCmd& request) {
    std::lock_guard turn(m_callerLock);
    const int timeout = request.TimeOutLen();
    const QByteArray frame = BuildFrame(request);
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(std::max(timeout, 0) + kCallerGraceMs);
    std::unique_lock lock(m_cacheLock);
    m_cache.CacheState = ccsPlaced;
    m_cache.CommandStr = frame;
    m_cache.ResultStr.clear();
    m_cache.CommandTimeout = timeout;
    m_cache.TryCount = 0;
    m_cache.WantReturn = request.WantReturnData();
    m_cache.SendTick = 0;
    m_cache.PlaceTick = GetTickCount32();
    m_cache.Serial = ++m_nextSerial;
    lock.unlock();
    Wake();
    lock.lock();

    const bool ended = m_cacheChanged.wait_until(lock, deadline, [this] {
        return m_cache.CacheState == ccsReturn || m_cache.CacheState == ccsTimeOut;
    });
    TCmdExecuteResult result;
    QByteArray reply;
    if (ended && m_cache.CacheState == ccsReturn) {
        reply = m_cache.ResultStr;
        result.ExecuteSucc = true;
    } else {
        result.ExecuteTimeOut = true;
        result.ErrorStr = ended ? m_cache.ResultStr : QByteArray();
    }
    m_cache.CacheState = ccsNone;
    lock.unlock();

    if (result.ExecuteSucc && request.WantReturnData()) {
        result.ReturnCmd = ParseReply(reply);
    }
    return result;
}

QStringList TCommShared::TakeLogLines() {
    std::lock_guard lock(m_logLock);
    QStringList lines(m_logLines.begin(), m_logLines.end());
    m_logLines.clear();
    return lines;
}

void TCommShared::WriteLogLine(const QByteArray& bytes, quint32 tick) {
    if (bytes.isEmpty()) {
        return;
    }
    const QString line = QString::number(tick == 0 ? GetTickCount32() : tick) +
                         QStringLiteral(":   ") + QString::fromLatin1(BytesToHexStr(bytes));
    std::lock_guard lock(m_logLock);
    m_logLines.push_back(line);
    while (m_logLines.size() > std::size_t(kMaxLogLines)) {
        m_logLines.pop_front();
    }
}

std::vector<std::unique_ptr<TDeviceCmd_91_R>> TCommShared::TakeTraceFrames() {
    std::lock_guard lock(m_traceLock);
    std::vector<std::unique_ptr<TDeviceCmd_91_R>> frames;
    frames.swap(m_traceFrames);
    return frames;
}

void TCommShared::ClearTraceFrames() {
    std::vector<std::unique_ptr<TDeviceCmd_91_R>> frames = TakeTraceFrames();
    // freed here, outside the lock
}

void TCommShared::AppendTraceFrame(std::unique_ptr<TDeviceCmd_91_R> frame) {
    if (!frame) {
        return;
    }
    std::lock_guard lock(m_traceLock);
    m_traceFrames.push_back(std::move(frame));
}

TCommShared& CommUnit() {
    static TCommShared unit;
    return unit;
}

TCmdExecuteResult ExecuteCommand(TBaseDeviceCmd& request) {
    return CommUnit().ExecuteCommand(request);
}

QStringList TakeLogLines() {
    return CommUnit().TakeLogLines();
}

std::vector<std::unique_ptr<TDeviceCmd_91_R>> TakeTraceFrames() {
    return CommUnit().TakeTraceFrames();
}

void ClearTraceFrames() {
    CommUnit().ClearTraceFrames();
}
