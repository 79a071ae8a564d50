#pragma once
// A simulated door station paced at the bus rate, with the communication thread linked to it,
// and the figures every benchmark prints.

#include <QStringList>
#include <chrono>
#include <memory>

#include "CommandRunner.h"
#include "DeviceState.h"

class SimulatedDoorStation;
class TRS485CommThread;

constexpr int kBusBaud = 9615;

class BenchStation {
public:
    // baud 0: the station answers without pacing (software cost only).
    explicit BenchStation(const DeviceState& state, int baud = kBusBaud);
    ~BenchStation();

    // Starts the station and the thread and waits for the link; false with a message on stderr.
    bool Start();
    CommandRunner Runner();
    SimulatedDoorStation& Station() { return *m_station; }
    TRS485CommThread& Thread() { return *m_thread; }

    // Forgets the bytes counted so far (station counters and the traffic log).
    void ResetCounts();
    // Bytes that crossed the line since ResetCounts: as the station counted them, and as the
    // thread's traffic log shows them.
    quint64 StationBytes() const;
    quint64 LoggedBytes();

private:
    std::unique_ptr<SimulatedDoorStation> m_station;
    std::unique_ptr<TRS485CommThread> m_thread;
    int m_baud;
};

// Prints the figures and the last line "ratio: X.XX"; returns the ratio.
double PrintFigures(const char* what, int operations, std::chrono::duration<double> wall,
                    quint64 stationBytes, quint64 loggedBytes);
