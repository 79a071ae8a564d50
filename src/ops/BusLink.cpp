/*
 * Owns the communication thread and an optional door station simulated in software, and answers
 * each status question by asking the running thread, or gives an empty or false answer when none
 * runs. The port chosen by SetPort or StartSimulation is read only by Start, so it must be set
 * before Start. Tracing and detect-dev are kept in fields, passed to a thread already running and
 * to each thread started later. Both waits poll the thread's state from the calling thread with
 * short sleeps. Runner wraps the thread's blocking exchange and counts every exchange, including
 * those that fail because no thread runs.
 */
#include "ops/BusLink.h"

#include <thread>
#include <type_traits>

#include "link/ComPortMap.h"
#include "link/CommShared.h"
#include "link/CommThread.h"
#include "link/PortFactory.h"
#include "sim/DeviceState.h"
#include "sim/SimulatedDoorStation.h"

// The header repeats the thread's callback type; this fails the build if the two ever differ,
// since Start hands m_callback straight to the thread.
static_assert(std::is_same_v<BusLink::NewDeviceCallback, CommThread::NewDeviceCallback>);

namespace {
// How often WaitForLink looks at the link state while it waits.
constexpr std::chrono::milliseconds kLinkPoll{10};
// While waiting for a lost link: the display is kept alive (and Cancel seen) this often.
constexpr std::chrono::milliseconds kLinkBackPoll{25};
}  // namespace

BusLink::BusLink() : BusLink(CommUnit()) {}

BusLink::BusLink(CommShared& shared) : m_shared(shared) {}

BusLink::~BusLink() {
    // The thread is stopped first, which closes its port, and only then the simulated station it
    // was talking to.
    Stop();
    if (m_station)
        m_station->Stop();
}

void BusLink::SetPort(int comPort, int baud, const QString& devicePath) {
    m_comPort = comPort;
    m_baud = baud;
    m_devicePath = devicePath;
}

bool BusLink::StartSimulation(QString* error, const DeviceState& state, bool paced) {
    auto station = std::make_unique<SimulatedDoorStation>(state);
    // An unpaced station gets a rate of 0; a paced one takes m_baud as SetPort left it, so SetPort
    // must come first for its rate to apply.
    station->SetBaudRate(paced ? m_baud : 0);
    if (!station->Start(error))
        return false;
    // Only a station that started is kept; on failure any earlier station and device path stay as
    // they were.
    m_station = std::move(station);
    // The station's path now wins over any path or COM port number given to SetPort, for the next
    // Start.
    m_devicePath = m_station->DevicePath();
    return true;
}

bool BusLink::StartSimulation(QString* error, bool paced) {
    return StartSimulation(error, DeviceState::Defaults(), paced);
}

void BusLink::SetNewDeviceCallback(NewDeviceCallback callback) {
    m_callback = std::move(callback);
}

void BusLink::Start() {
    // A running thread is kept as it is, so a new port takes effect only after Stop and then
    // Start.
    if (m_thread)
        return;
    auto thread =
        std::make_unique<CommThread>(PortSettings{m_comPort, m_baud, m_devicePath}, m_shared);
    // Settings go to the thread before it starts, so its first polls already use them.
    thread->SetTracing(m_tracing);
    thread->SetDetectDev(m_detectDev);
    if (m_callback)
        thread->SetNewDeviceCallback(m_callback);
    thread->Start();
    m_thread = std::move(thread);
}

void BusLink::Stop() {
    if (!m_thread)
        return;
    // Stop asks the thread to end and waits until its body has finished and the port is
    // closed.
    m_thread->Stop();
    m_thread.reset();
}

QString BusLink::DevicePath() const {
    // Without a device path, the path comes from the COM port number.
    return m_devicePath.isEmpty() ? ComPortDevicePath(m_comPort) : m_devicePath;
}

bool BusLink::PortOpen() const {
    return m_thread && m_thread->Connected();
}

QString BusLink::PortError() const {
    return m_thread ? m_thread->PortError() : QString();
}

QString BusLink::PortDescription() const {
    return m_thread ? m_thread->PortDescription() : QString();
}

bool BusLink::StationPresent() const {
    return m_thread && m_thread->DeviceLinked();
}

QString BusLink::DeviceType() const {
    return m_thread ? m_thread->DeviceType() : QString();
}

bool BusLink::DeviceLinked() const {
    // StationPresent accepts any model; this also wants the reported type to begin with "KV450",
    // so "KV450-A" passes while an empty type fails.
    return StationPresent() && IsValidModel(m_thread->DeviceType());
}

bool BusLink::IsValidModel(const QString& model) {
    // left(5) of a shorter text is the whole text, so a model of fewer than five characters never
    // matches.
    return model.left(5) == QLatin1String("KV450");
}

bool BusLink::WaitForLink(std::chrono::milliseconds limit, QString* reason, bool anyModel,
                          bool givingUpOnPort) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // With anyModel, a present station that has reported some non-empty type is enough; otherwise
    // the KV450 test of DeviceLinked applies.
    const auto linked = [&] {
        return anyModel ? StationPresent() && !DeviceType().isEmpty() : DeviceLinked();
    };
    // Ends the wait early only when asked, and only once the thread is disconnected with a port
    // error; a port still opening without an error keeps the wait going.
    const auto portFailed = [&] {
        return givingUpOnPort && m_thread && !m_thread->Connected() &&
               !m_thread->PortError().isEmpty();
    };
    // The link is tested before the deadline, so a link already up returns true even with a zero
    // limit; `reason` is written only on failure.
    while (!linked()) {
        if (std::chrono::steady_clock::now() >= deadline || portFailed()) {
            if (reason)
                *reason = NoLinkReason();
            return false;
        }
        std::this_thread::sleep_for(kLinkPoll);
    }
    return true;
}

QString BusLink::NoLinkReason() const {
    // The steps are tested in the order a link comes up: thread, port, poll answer, model report,
    // model; the first one missing gives the reason.
    const QString path = DevicePath();
    if (!m_thread)
        return QStringLiteral("the link to %1 is not started").arg(path);
    if (!m_thread->Connected()) {
        const QString why = m_thread->PortError();
        // The thread's own port error is preferred over the general text.
        return why.isEmpty() ? QStringLiteral("cannot open %1").arg(path) : why;
    }
    if (!m_thread->DeviceLinked())
        return QStringLiteral("no door station answered on %1").arg(path);
    const QString type = m_thread->DeviceType();
    if (type.isEmpty())
        return QStringLiteral("the door station on %1 did not report its model").arg(path);
    if (!IsValidModel(type))
        return QStringLiteral("the door station on %1 is a %2, not a KV450").arg(path, type);
    // Empty exactly when DeviceLinked would be true.
    return QString();
}

bool BusLink::WaitForLinkBack(std::chrono::milliseconds limit,
                              const std::function<bool()>& giveUp) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Unlike WaitForLink, any answering station ends the wait, whatever its model, and a thread
    // gone during the wait ends it too.
    while (m_thread && !StationPresent()) {
        if (std::chrono::steady_clock::now() >= deadline || (giveUp && giveUp()))
            return false;
        std::this_thread::sleep_for(kLinkBackPoll);
    }
    // False when no thread runs, even when that is why the loop ended.
    return m_thread != nullptr;
}

CommandRunner BusLink::Runner() {
    return CommandRunner(
        [this](DeviceCommand& request) {
            // Counted before the thread test, so Exchanges() includes the exchanges that failed
            // for want of a thread.
            ++m_exchanges;
            if (!m_thread) {
                ExchangeResult result;
                // A result marked timed out, returned at once, is the failure callers see when no
                // thread runs.
                result.timedOut = true;
                return result;
            }
            return m_thread->ExecuteCommand(request);
        },
        this);
}

QStringList BusLink::TakeLogLines() {
    // The log and trace live in m_shared, so they outlast Stop and are shared with every link
    // built on the same CommShared.
    return m_shared.TakeLogLines();
}

void BusLink::SetTracing(bool on) {
    // The value is kept for a thread started later and also passed to one running now.
    m_tracing = on;
    if (m_thread)
        m_thread->SetTracing(on);
}

bool BusLink::Tracing() const {
    // A running thread is asked; otherwise the value the next Start will pass.
    return m_thread ? m_thread->Tracing() : m_tracing;
}

std::vector<std::unique_ptr<Reply91TraceFrame>> BusLink::TakeTraceFrames() {
    return m_shared.TakeTraceFrames();
}

void BusLink::ClearTraceFrames() {
    m_shared.ClearTraceFrames();
}

void BusLink::SetDetectDev(bool on) {
    // Kept for the next thread as well as set on a running one, which DetectDevOff relies on to
    // restore the earlier value.
    m_detectDev = on;
    if (m_thread)
        m_thread->SetDetectDev(on);
}

bool BusLink::DetectDev() const {
    return m_thread ? m_thread->DetectDev() : m_detectDev;
}
