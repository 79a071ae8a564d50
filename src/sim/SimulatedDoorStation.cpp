/*
 * Runs a simulated door station on a pseudo-terminal. One service thread owns the StationEngine
 * and the pty; it feeds the engine the bytes the PC writes and sends back what the engine emits,
 * pacing both directions at the set baud rate. Most public setters change shared StationCore
 * fields under core.mutex and then Wake the thread through an eventfd. Hang-up and reconnect
 * instead post a task that the thread runs while the caller waits on its future. Start creates the
 * StableLink, opens the first line and starts Serve; Stop joins the thread, runs leftover tasks
 * and takes the line down. An empty device path, published under pathMutex, means the station is
 * not running.
 */
#include "sim/SimulatedDoorStation.h"

#include "sim/PtyLine.h"
#include "sim/StationEngine.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <deque>
#include <future>
#include <thread>

namespace {

using Clock = StationEngine::Clock;
using namespace std::chrono_literals;

// Bytes taken from the pty master per read; a longer burst stays readable and is picked up in
// later rounds.
constexpr int kReadChunk = 256;

// One byte is counted as 10 bit times, in nanoseconds: at 9600 baud that is 10'000'000'000 / 9600
// = 1'041'666 ns, about 1.04 ms. A baud of 0 or less gives zero, which turns pacing off in
// ReadMaster and WriteDue.
Clock::duration ByteTime(int baud) {
    return baud > 0 ? Clock::duration(std::chrono::nanoseconds(10'000'000'000LL / baud))
                    : Clock::duration::zero();
}

}  // namespace

class SimulatedDoorStation::Impl {
public:
    // core is declared before engine, so it is constructed before the engine that is given it. A
    // failed eventfd leaves wakeFd at -1, for Start to report.
    explicit Impl(DeviceState initial) : engine(core, StandardHandlers()) {
        core.state = std::move(initial);
        wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    }
    ~Impl() {
        // Stop runs before the close, so the service thread has ended before wakeFd goes away.
        Stop();
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    bool Start(QString* error);
    void Stop();
    void Wake() const {
        // Adds 1 to the eventfd counter, which makes it readable and ends a pending ppoll. The
        // write result is ignored because a counter that cannot take more is already readable.
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
    }
    // Runs `task` on the service thread (or here when it is not running) and waits for it.
    void RunOnThread(std::function<void()> task);
    // Pulls the line; it comes back by itself after `downFor` when that is above 0.
    void HangUpNow(Clock::duration downFor = {});
    bool ReconnectNow(QString* error);
    void SetPaths(const QString& device, const QString& pty) {
        std::lock_guard lock(pathMutex);
        devicePath = device;
        ptyPath = pty;
    }

    StationCore core;
    // Atomic because the public setters write it from other threads while Serve and ReadMaster
    // read it.
    std::atomic<int> baud{0};
    QString linkPath;

    mutable std::mutex pathMutex;
    QString devicePath;
    QString ptyPath;

private:
    // A frame waiting to go to the PC. pos counts bytes already written under pacing, and
    // notBefore is the earliest time a byte of it may finish crossing, less one byte time.
    struct OutItem {
        QByteArray bytes;
        int pos = 0;
        Clock::time_point notBefore;
    };

    void Serve();
    void ReadMaster(int fd, Clock::time_point now);
    // Writes what is due; returns when the next byte is due, if any is waiting.
    std::optional<Clock::time_point> WriteDue(int fd, Clock::time_point now);
    void WriteBytes(int fd, const QByteArray& bytes);
    void RunTasks();

    StationEngine engine;  // service thread only
    std::unique_ptr<PtyLine> pty;
    std::unique_ptr<StableLink> link;
    std::thread thread;
    std::atomic<bool> stopping{false};
    int wakeFd = -1;

    std::mutex taskMutex;
    std::vector<std::packaged_task<void()>> tasks;

    // Service thread only: bytes from the PC with the time they have fully crossed the wire,
    // and bytes to the PC.
    std::deque<std::pair<quint8, Clock::time_point>> inQueue;
    // When the last queued input byte finishes crossing; the next byte read is placed one byte
    // time after it.
    Clock::time_point inFreeAt{};
    std::deque<OutItem> outQueue;
    // The same for the output direction: when the last written byte finished crossing to the PC.
    Clock::time_point lineFreeAt{};
    std::optional<Clock::time_point> lineBackAt;  // a pulled line comes back then
};

bool SimulatedDoorStation::Impl::Start(QString* error) {
    // A second Start while running does nothing and reports success.
    if (thread.joinable()) {
        return true;
    }
    if (wakeFd < 0) {
        if (error)
            *error = QStringLiteral("eventfd failed");
        return false;
    }
    // The link must exist before ReconnectNow, which points it at the new pty. If either step
    // fails, the link is dropped and no thread is started.
    link = StableLink::Create(linkPath, error);
    if (!link || !ReconnectNow(error)) {
        link.reset();
        return false;
    }
    stopping = false;
    // stopping is cleared before the thread starts, so a Start after a Stop serves again.
    thread = std::thread([this] { Serve(); });
    return true;
}

void SimulatedDoorStation::Impl::Stop() {
    if (thread.joinable()) {
        // The flag is set before the wake, so the loop sees it at its next check instead of
        // waiting out a long ppoll.
        stopping = true;
        Wake();
        thread.join();
    }
    RunTasks();  // nobody waits forever on a task posted while stopping
    // The thread is gone by now, so the line, the queues and the engine are changed here without a
    // race. The paths are then cleared, which makes IsRunning false.
    HangUpNow();
    link.reset();
    SetPaths({}, {});
}

void SimulatedDoorStation::Impl::RunOnThread(std::function<void()> task) {
    // Without a service thread the task runs on the caller's thread. Otherwise it is queued under
    // taskMutex, the thread is woken, and the caller blocks until RunTasks has run it. It must not
    // be called from the service thread, which would then wait on a task that only it can run.
    if (!thread.joinable()) {
        task();
        return;
    }
    std::packaged_task<void()> packaged(std::move(task));
    std::future<void> done = packaged.get_future();
    {
        std::lock_guard lock(taskMutex);
        tasks.push_back(std::move(packaged));
    }
    Wake();
    done.wait();
}

void SimulatedDoorStation::Impl::RunTasks() {
    std::vector<std::packaged_task<void()>> now;
    {
        std::lock_guard lock(taskMutex);
        // The list is swapped out under the lock and run without it, so callers can queue more
        // while tasks run; those wait for the next round.
        now.swap(tasks);
    }
    for (auto& task : now) {
        task();
    }
}

void SimulatedDoorStation::Impl::HangUpNow(Clock::duration downFor) {
    // A zero or negative downFor leaves lineBackAt empty, so the line stays down until Reconnect.
    // 2000 ms sets it to now + 2 s, which Serve checks each round.
    lineBackAt.reset();
    if (downFor > Clock::duration::zero())
        lineBackAt = Clock::now() + downFor;
    // Dropping the pty closes the line. Queued bytes both ways and the engine's protocol state are
    // discarded, so nothing half-sent survives a hang-up.
    pty.reset();
    if (link) {
        link->Remove();
    }
    inQueue.clear();
    outQueue.clear();
    engine.Reset();
    // The device path stays set while a link exists, so IsRunning stays true while LineUp turns
    // false.
    SetPaths(link ? link->Path() : QString(), {});
}

bool SimulatedDoorStation::Impl::ReconnectNow(QString* error) {
    // A pending automatic return is cancelled even when the line is already up; that case succeeds
    // with no change.
    lineBackAt.reset();
    if (pty) {
        return true;
    }
    std::unique_ptr<PtyLine> line = PtyLine::Open(error);
    // The new pty is kept only once the link points at it. On failure the line stays down and the
    // error is passed back.
    if (!line || !link->PointTo(line->SlavePath(), error)) {
        return false;
    }
    pty = std::move(line);
    engine.Reset();
    // Both pacing clocks restart at now, so bytes on a fresh line are not scheduled from stale
    // times.
    inFreeAt = lineFreeAt = Clock::now();
    SetPaths(link->Path(), pty->SlavePath());
    return true;
}

void SimulatedDoorStation::Impl::Serve() {
    while (!stopping) {
        // Each round runs posted tasks and brings back a timed-out hang-up. It then feeds due
        // input to the engine, lets the engine act on time and queues its emissions. Finally it
        // writes what is due and sleeps in ppoll until the earliest deadline or a wake.
        RunTasks();
        if (lineBackAt && Clock::now() >= *lineBackAt) {
            ReconnectNow(nullptr);
        }
        const int fd = pty ? pty->MasterFd() : -1;
        Clock::time_point now = Clock::now();

        std::vector<StationEngine::Emit> emits;
        // Only bytes whose modelled arrival has passed reach the engine. At 9600 baud, a 10-byte
        // frame read in one chunk is handed over across about 10.4 ms.
        while (!inQueue.empty() && inQueue.front().second <= now) {
            engine.OnByte(inQueue.front().first, now, emits);
            inQueue.pop_front();
        }
        engine.OnTick(now, !outQueue.empty(), emits);
        for (StationEngine::Emit& e : emits) {
            if (e.hangUp) {
                // A hang-up emission ends this round's emissions: later ones are not queued, and
                // HangUpNow also empties outQueue.
                HangUpNow(e.downFor);
                break;
            }
            // An emission's delay counts from this round's now; e.g. 500 ms means its first byte
            // may finish no earlier than now + 500 ms plus a byte time.
            outQueue.push_back({std::move(e.bytes), 0, now + e.delay});
        }
        const std::optional<Clock::time_point> nextOut = WriteDue(fd, now);
        // Under pacing, once everything queued is written and the engine sends back to back, the
        // loop goes round without sleeping, so the next frame is queued right behind the last.
        if (fd >= 0 && baud > 0 && outQueue.empty() && engine.SendsBackToBack(Clock::now()))
            continue;  // the line is free: the next trace frame follows without a gap

        std::optional<Clock::time_point> deadline = nextOut;
        auto consider = [&deadline](Clock::time_point t) {
            if (!deadline || t < *deadline)
                deadline = t;
        };
        if (!inQueue.empty())
            consider(inQueue.front().second);
        if (auto t = engine.NextDeadline())
            consider(std::max(*t, now + 1ms));
        if (lineBackAt)
            consider(*lineBackAt);

        // The eventfd is slot 0 and always polled. The master is added only when a line is up, by
        // passing a count of 1 otherwise.
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {fd, POLLIN, 0}};
        timespec ts{};
        timespec* timeout = nullptr;
        if (deadline) {
            const auto wait = std::max<Clock::duration>(*deadline - Clock::now(), 0ns);
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
            ts.tv_sec = ns / 1'000'000'000;
            ts.tv_nsec = ns % 1'000'000'000;
            timeout = &ts;
        }
        const int ready = ::ppoll(fds, fd >= 0 ? 2 : 1, timeout, nullptr);
        // Timeouts and interruptions just start the next round, which recomputes every deadline.
        if (ready <= 0) {
            continue;
        }
        if (fds[0].revents & POLLIN) {
            quint64 count = 0;
            // The read resets the eventfd counter, so it does not stay readable.
            [[maybe_unused]] const ssize_t n = ::read(wakeFd, &count, sizeof count);
        }
        if (fd >= 0 && (fds[1].revents & POLLIN)) {
            ReadMaster(fd, Clock::now());
        } else if (fd >= 0 && (fds[1].revents & (POLLHUP | POLLERR))) {
            // No PC side open (cannot happen while our own slave descriptor is held, but
            // never spin on it).
            std::this_thread::sleep_for(5ms);
        }
    }
}

void SimulatedDoorStation::Impl::ReadMaster(int fd, Clock::time_point now) {
    char buffer[kReadChunk];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) {
        return;
    }
    const Clock::duration byteTime = ByteTime(baud);
    for (ssize_t i = 0; i < n; ++i) {
        // Paced: each byte has crossed the wire one byte time after the previous one.
        const Clock::time_point at = byteTime > 0ns ? std::max(now, inFreeAt) + byteTime : now;
        inFreeAt = at;
        inQueue.emplace_back(quint8(buffer[i]), at);
    }
    // The byte counters are read by other threads, so they are updated under the core lock.
    std::lock_guard lock(core.mutex);
    core.bytesReceived += quint64(n);
}

std::optional<Clock::time_point> SimulatedDoorStation::Impl::WriteDue(int fd,
                                                                      Clock::time_point now) {
    if (fd < 0) {
        // With no line up, queued output is discarded rather than held for a later line.
        outQueue.clear();
        return std::nullopt;
    }
    const Clock::duration byteTime = ByteTime(baud);
    QByteArray batch;
    std::optional<Clock::time_point> next;
    while (!outQueue.empty()) {
        OutItem& item = outQueue.front();
        // Unpaced, each whole frame whose notBefore has passed goes into the batch. The first
        // frame still waiting ends the loop and gives the next due time.
        if (byteTime == 0ns) {
            if (item.notBefore > now) {
                next = item.notBefore;
                break;
            }
            batch += item.bytes.mid(item.pos);
            outQueue.pop_front();
            continue;
        }
        // A byte reaches the PC once it has fully crossed the wire.
        const Clock::time_point doneAt = std::max(lineFreeAt, item.notBefore) + byteTime;
        if (doneAt > now) {
            next = doneAt;
            break;
        }
        lineFreeAt = doneAt;
        batch.append(item.bytes.at(item.pos++));
        if (item.pos >= item.bytes.size()) {
            outQueue.pop_front();
        }
    }
    if (outQueue.empty() && lineFreeAt < now - byteTime) {
        lineFreeAt = now;  // an idle line starts afresh, it does not catch up
    }
    // Everything due goes out in one write sequence; an empty batch writes nothing.
    WriteBytes(fd, batch);
    return next;
}

void SimulatedDoorStation::Impl::WriteBytes(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A partial write continues from where it stopped; an interrupted call is retried.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;  // nobody reads and the buffer is full: the bytes are lost, as on a wire
        }
        done += n;
    }
    // Only bytes actually written count toward bytesSent.
    if (done > 0) {
        std::lock_guard lock(core.mutex);
        core.bytesSent += quint64(done);
    }
}

// ---------------------------------------------------------------------------------------------

SimulatedDoorStation::SimulatedDoorStation(DeviceState initial)
    : m_impl(std::make_unique<Impl>(std::move(initial))) {}

SimulatedDoorStation::~SimulatedDoorStation() = default;

void SimulatedDoorStation::SetLinkPath(const QString& path) {
    m_impl->linkPath = path;
}

bool SimulatedDoorStation::Start(QString* error) {
    return m_impl->Start(error);
}

void SimulatedDoorStation::Stop() {
    m_impl->Stop();
}

bool SimulatedDoorStation::IsRunning() const {
    // Start sets the device path and only Stop clears it, so a station with its line hung up still
    // counts as running.
    return !DevicePath().isEmpty();
}

QString SimulatedDoorStation::DevicePath() const {
    std::lock_guard lock(m_impl->pathMutex);
    return m_impl->devicePath;
}

QString SimulatedDoorStation::PtyPath() const {
    std::lock_guard lock(m_impl->pathMutex);
    return m_impl->ptyPath;
}

void SimulatedDoorStation::HangUp(std::chrono::milliseconds downFor) {
    // Runs on the service thread, so the pty and the queues are changed only there; the call
    // returns once the line is down.
    m_impl->RunOnThread([this, downFor] { m_impl->HangUpNow(downFor); });
}

bool SimulatedDoorStation::Reconnect(QString* error) {
    // Refused when stopped or not yet started, since ReconnectNow needs the link that only Start
    // creates.
    if (DevicePath().isEmpty()) {
        if (error)
            *error = QStringLiteral("the station is not running");
        return false;
    }
    bool ok = false;
    // ok and error are captured by reference, which holds because RunOnThread returns only after
    // the task has run.
    m_impl->RunOnThread([this, &ok, error] { ok = m_impl->ReconnectNow(error); });
    return ok;
}

bool SimulatedDoorStation::LineUp() const {
    return !PtyPath().isEmpty();
}

DeviceState SimulatedDoorStation::State() const {
    std::lock_guard lock(m_impl->core.mutex);
    return m_impl->core.state;
}

void SimulatedDoorStation::SetState(const DeviceState& state) {
    UpdateState([&state](DeviceState& s) { s = state; });
}

void SimulatedDoorStation::UpdateState(const std::function<void(DeviceState&)>& change) {
    {
        std::lock_guard lock(m_impl->core.mutex);
        change(m_impl->core.state);
    }
    // The wake lets the service thread act on the change at once instead of at its next deadline.
    m_impl->Wake();
}

void SimulatedDoorStation::SetModel(const QString& model) {
    const QByteArray bytes = SimBytes(model);
    UpdateState([&bytes](DeviceState& s) { s.model = bytes; });
}

void SimulatedDoorStation::Swipe(qint64 cardNo) {
    UpdateState([cardNo](DeviceState& s) { s.swipedCard = cardNo; });
}

SimFaults SimulatedDoorStation::Faults() const {
    std::lock_guard lock(m_impl->core.mutex);
    return m_impl->core.faults;
}

void SimulatedDoorStation::SetFaults(const SimFaults& faults) {
    UpdateFaults([&faults](SimFaults& f) { f = faults; });
}

void SimulatedDoorStation::UpdateFaults(const std::function<void(SimFaults&)>& change) {
    {
        std::lock_guard lock(m_impl->core.mutex);
        change(m_impl->core.faults);
    }
    m_impl->Wake();
}

void SimulatedDoorStation::ClearFaults() {
    SetFaults(SimFaults{});
}

void SimulatedDoorStation::ArmFaults(quint8 afterCode, const SimFaults& faults, int answers) {
    {
        std::lock_guard lock(m_impl->core.mutex);
        // The armed set and its trigger are stored together under one lock, so they change as one.
        m_impl->core.armedFaults = faults;
        m_impl->core.armAfterCode = afterCode;
        m_impl->core.armAfterAnswers = answers;
    }
    m_impl->Wake();
}

void SimulatedDoorStation::SetBaudRate(int baud) {
    // Negative rates are stored as 0, which turns pacing off.
    m_impl->baud = qMax(0, baud);
    m_impl->Wake();
}

int SimulatedDoorStation::BaudRate() const {
    return m_impl->baud;
}

void SimulatedDoorStation::SetTraceInterval(int ms) {
    {
        std::lock_guard lock(m_impl->core.mutex);
        m_impl->core.traceIntervalMs = qMax(0, ms);
    }
    m_impl->Wake();
}

void SimulatedDoorStation::SetTraceBackToBack(bool on) {
    {
        std::lock_guard lock(m_impl->core.mutex);
        m_impl->core.traceBackToBack = on;
    }
    m_impl->Wake();
}

quint64 SimulatedDoorStation::TraceFramesSent() const {
    std::lock_guard lock(m_impl->core.mutex);
    return m_impl->core.traceFramesSent;
}

void SimulatedDoorStation::InjectTrace(const QByteArray& payload) {
    {
        std::lock_guard lock(m_impl->core.mutex);
        m_impl->core.pendingTraces.push_back(payload);
    }
    m_impl->Wake();
}

void SimulatedDoorStation::InjectGeneratedTrace() {
    // Static across all stations, so sequence numbers start at 1000 and differ between calls, even
    // from several threads.
    static std::atomic<quint32> sequence{1000};
    InjectTrace(GenerateTracePayload(State(), sequence++));
}

std::vector<QByteArray> SimulatedDoorStation::ReceivedFrames() const {
    std::lock_guard lock(m_impl->core.mutex);
    return m_impl->core.receivedFrames;
}

std::vector<QByteArray> SimulatedDoorStation::ReceivedRequests() const {
    std::vector<QByteArray> requests;
    for (const QByteArray& frame : ReceivedFrames()) {
        // Frames whose second byte is 0xB1 are left out; every other received frame counts as a
        // request.
        if (quint8(frame.at(1)) != 0xB1) {
            requests.push_back(frame);
        }
    }
    return requests;
}

void SimulatedDoorStation::ClearReceivedFrames() {
    std::lock_guard lock(m_impl->core.mutex);
    m_impl->core.receivedFrames.clear();
    // The rejected count is reset together with the frames.
    m_impl->core.rejectedFrames = 0;
}

int SimulatedDoorStation::RejectedFrameCount() const {
    std::lock_guard lock(m_impl->core.mutex);
    return m_impl->core.rejectedFrames;
}

bool SimulatedDoorStation::WaitForRequest(quint8 code, int timeoutMs) const {
    std::unique_lock lock(m_impl->core.mutex);
    // The predicate runs under core.mutex once up front and again on each notification of
    // core.changed. A matching request received before the call therefore returns true at once;
    // the result is false when timeoutMs passes with no match.
    return m_impl->core.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const QByteArray& frame : m_impl->core.receivedFrames) {
            if (quint8(frame.at(1)) == code)
                return true;
        }
        return false;
    });
}

quint64 SimulatedDoorStation::BytesReceived() const {
    std::lock_guard lock(m_impl->core.mutex);
    return m_impl->core.bytesReceived;
}

quint64 SimulatedDoorStation::BytesSent() const {
    std::lock_guard lock(m_impl->core.mutex);
    return m_impl->core.bytesSent;
}

void SimulatedDoorStation::ResetByteCounts() {
    std::lock_guard lock(m_impl->core.mutex);
    m_impl->core.bytesReceived = m_impl->core.bytesSent = 0;
}

double SimulatedDoorStation::ModelledLineSeconds(int baud) const {
    if (baud <= 0)
        return 0.0;
    // Uses 10 bit times per byte, as ByteTime does: 960 bytes in total at 9600 baud give 960 * 10
    // / 9600 = 1.0 s.
    return double(BytesReceived() + BytesSent()) * 10.0 / baud;
}
