#pragma once
// A simulated door station paced at the bus rate, with the communication thread linked to it,
// and the figures every benchmark prints.

#include <QStringList>
#include <chrono>
#include <memory>

#include "ops/BusLink.h"
#include "ops/CommandRunner.h"
#include "sim/DeviceState.h"

class SimulatedDoorStation;

constexpr int kBusBaud = 9615;

class BenchStation {
public:
    // baud 0: the station answers without pacing (software cost only).
    explicit BenchStation(const DeviceState& state, int baud = kBusBaud);
    ~BenchStation();

    // Starts the station and the thread and waits for the link; false with a message on stderr.
    bool Start();
    CommandRunner Runner();
    SimulatedDoorStation& Station() { return *m_link.Simulation(); }
    BusLink& Link() { return m_link; }

    // Forgets the bytes counted so far (station counters and the traffic log).
    void ResetCounts();
    // Bytes that crossed the line since ResetCounts: as the station counted them, and as the
    // thread's traffic log shows them.
    quint64 StationBytes() const;
    quint64 LoggedBytes();

private:
    BusLink m_link;
    DeviceState m_state;
    int m_baud;
};

// A station of 32 flats: the demonstration station with a double-column main panel of 8 and a
// 24-button extension, every flat with a name and its button.
DeviceState ThirtyTwoFlats();
// A blank station with 1000 cards: 10000000 + 7 i with user code i % 33.
DeviceState ThousandCards();

// The bytes the traffic log lines show ("tick:   HEX").
quint64 LogLineBytes(const QStringList& lines);

// Prints the figures and the last line "ratio: X.XX"; returns the ratio.
double PrintFigures(const char* what, int operations, std::chrono::duration<double> wall,
                    quint64 stationBytes, quint64 loggedBytes);
