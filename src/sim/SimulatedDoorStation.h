#pragma once
// A door station in software on a pseudo-terminal. Start() creates the pseudo-terminal and
// serves the bus on its own thread until Stop() (or destruction). The PC side opens
// DevicePath(), a symbolic link that keeps naming the current pseudo-terminal when the line
// is pulled (HangUp) and comes back (Reconnect). Every accessor is thread-safe.

#include "sim/DeviceState.h"
#include "sim/SimFaults.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class SimulatedDoorStation {
public:
    explicit SimulatedDoorStation(DeviceState initial = DeviceState::Defaults());
    ~SimulatedDoorStation();
    SimulatedDoorStation(const SimulatedDoorStation&) = delete;
    SimulatedDoorStation& operator=(const SimulatedDoorStation&) = delete;

    // Where the stable link is made; set before Start. Empty (default): a private folder under
    // the temp folder. An existing file that is not a symbolic link is never replaced.
    void SetLinkPath(const QString& path);
    bool Start(QString* error = nullptr);
    void Stop();
    bool IsRunning() const;

    // The stable path the PC opens (the link), and the pseudo-terminal it names right now
    // (empty while the line is down).
    QString DevicePath() const;
    QString PtyPath() const;

    // The line: HangUp closes the pseudo-terminal (the adapter is pulled: the PC sees a
    // hang-up and the path disappears); Reconnect makes a new one behind the same path. With
    // `downFor` above 0 the line comes back by itself after that long (a short unplug).
    void HangUp(std::chrono::milliseconds downFor = std::chrono::milliseconds(0));
    bool Reconnect(QString* error = nullptr);
    bool LineUp() const;

    // Device state.
    DeviceState State() const;
    void SetState(const DeviceState& state);
    void UpdateState(const std::function<void(DeviceState&)>& change);
    void SetModel(const QString& model);
    void Swipe(qint64 cardNo);  // a card held to the reader

    // Faults.
    SimFaults Faults() const;
    void SetFaults(const SimFaults& faults);
    void UpdateFaults(const std::function<void(SimFaults&)>& change);
    void ClearFaults();
    // `faults` take over once `answers` requests with `afterCode` have been answered (once).
    void ArmFaults(quint8 afterCode, const SimFaults& faults, int answers = 1);

    // Pacing: every byte takes 10/baud seconds on the wire in both directions; 0 = unpaced.
    void SetBaudRate(int baud);
    int BaudRate() const;

    // Trace frames: sent every `ms` while tracing (0: only on request), and on request at the
    // next quiet moment (whether tracing or not).
    void SetTraceInterval(int ms);
    void InjectTrace(const QByteArray& payload);
    void InjectGeneratedTrace();
    // While tracing, generated trace frames follow one another without a gap on the line (the
    // interval does not apply); for load tests. Paced stations only.
    void SetTraceBackToBack(bool on);
    // Trace frames (generated and injected) queued for the line so far.
    quint64 TraceFramesSent() const;

    // What crossed the line. Frames are every valid frame from the PC (requests and its
    // acknowledgements 0xB1) as received; requests leave out the acknowledgements.
    std::vector<QByteArray> ReceivedFrames() const;
    std::vector<QByteArray> ReceivedRequests() const;
    void ClearReceivedFrames();
    int RejectedFrameCount() const;
    // Waits until a request with this code has been received since the last
    // ClearReceivedFrames; false after timeoutMs.
    bool WaitForRequest(quint8 code, int timeoutMs) const;
    quint64 BytesReceived() const;
    quint64 BytesSent() const;
    void ResetByteCounts();
    // Line time of all counted bytes at `baud`, in seconds (10 bits per byte).
    double ModelledLineSeconds(int baud) const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
