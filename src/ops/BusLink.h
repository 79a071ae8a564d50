#pragma once
// The one bus link of a program: the communication thread on the chosen port and, with
// --simulate, a door station in software inside the same process. The window, kv450ctl, the
// test fixtures and the benches all hold one; pages reach it through their context and never
// touch the thread itself.

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "ops/CommandRunner.h"

class CommShared;
class CommThread;
class Reply37Model;
class Reply91TraceFrame;
class SimulatedDoorStation;
struct DeviceState;

class BusLink : public LinkWatch {
public:
    // The communication thread's new-device notification (CommThread::NewDeviceCallback).
    using NewDeviceCallback = std::function<void(std::unique_ptr<Reply37Model>)>;

    // With the program's shared command cache, log and trace buffer.
    BusLink();
    // With shared state of its own (tests that run several links side by side).
    explicit BusLink(CommShared& shared);
    ~BusLink() override;
    BusLink(const BusLink&) = delete;
    BusLink& operator=(const BusLink&) = delete;

    // The port the next Start opens: a non-empty device path wins over the COM port number.
    void SetPort(int comPort, int baud, const QString& devicePath);
    // Starts a door station in software and makes its device path the port. The station
    // paces its bytes at the port's rate when `paced`.
    bool StartSimulation(QString* error, const DeviceState& state, bool paced = true);
    // The same with the station's default state.
    bool StartSimulation(QString* error, bool paced = true);
    // The simulated station, or nullptr.
    SimulatedDoorStation* Simulation() const { return m_station.get(); }

    // Called on the communication thread, once per new link, with the model reply.
    void SetNewDeviceCallback(NewDeviceCallback callback);

    // Starts the thread when none runs; Stop ends it (the port is closed by then).
    void Start();
    void Stop();
    bool Running() const { return m_thread != nullptr; }

    // What the status bar shows.
    QString DevicePath() const;
    bool PortOpen() const;
    QString PortError() const;
    QString PortDescription() const;
    // A station answers the bus polls (of any model), and its model.
    bool StationPresent() const;
    QString DeviceType() const;
    // A station whose model begins with "KV450" is linked.
    bool DeviceLinked() const;
    static bool IsValidModel(const QString& model);

    // Waits up to `limit` for a linked KV450 station (any model when `anyModel`). When none
    // came, `reason` says why: the port did not open, no station answered, the station did
    // not report its model, or it is of another model. With `givingUpOnPort` a port that
    // fails to open ends the wait at once (a program run once; the window keeps retrying).
    bool WaitForLink(std::chrono::milliseconds limit, QString* reason = nullptr,
                     bool anyModel = false, bool givingUpOnPort = false) const;
    // Why no KV450 station is linked right now; empty while one is.
    QString NoLinkReason() const;
    // LinkWatch: waits for a station answering the polls on the open port (StationPresent; its
    // model is not asked for while DetectDev is off). False at once without a running thread.
    bool WaitForLinkBack(std::chrono::milliseconds limit,
                         const std::function<bool()>& giveUp) const override;

    // The blocking exchange of one packed request, with this link as its watch. Without a
    // running thread every exchange fails at once (not as a lost link: nothing will return).
    CommandRunner Runner();
    // Exchanges run through Runner() so far.
    int Exchanges() const { return m_exchanges.load(); }

    // Every traffic log line so far, oldest first (the log is emptied).
    QStringList TakeLogLines();

    // The bus trace: the thread keeps the trace frames it receives while tracing is on.
    void SetTracing(bool on);
    bool Tracing() const;
    std::vector<std::unique_ptr<Reply91TraceFrame>> TakeTraceFrames();
    void ClearTraceFrames();

    // Whether the thread polls for the station between commands (off during the checks of the
    // monitors, which poll the bus themselves).
    void SetDetectDev(bool on);
    bool DetectDev() const;

private:
    CommShared& m_shared;
    std::unique_ptr<SimulatedDoorStation> m_station;
    std::unique_ptr<CommThread> m_thread;
    int m_comPort = 1;
    int m_baud = 9615;
    QString m_devicePath;
    NewDeviceCallback m_callback;
    bool m_tracing = false;
    bool m_detectDev = true;
    std::atomic<int> m_exchanges{0};
};

// Turns the thread's station polling off for its lifetime and back on at every exit.
class DetectDevOff {
public:
    explicit DetectDevOff(BusLink& link) : m_link(link), m_was(link.DetectDev()) {
        m_link.SetDetectDev(false);
    }
    ~DetectDevOff() { m_link.SetDetectDev(m_was); }
    DetectDevOff(const DetectDevOff&) = delete;
    DetectDevOff& operator=(const DetectDevOff&) = delete;

private:
    BusLink& m_link;
    bool m_was;
};
