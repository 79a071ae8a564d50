/*
 * Starts a simulated door station behind a BusLink and waits for it to link, so that a benchmark
 * can then take the command runner and read how many bytes crossed the line, as the station
 * counted them and as the traffic log shows them. Start must succeed before Runner, Station or
 * StationBytes are used, and ResetCounts marks where a timed section begins. The file also builds
 * the two station fixtures and prints the figures, modelling line time at 10 bits per byte.
 */
#include "BenchStation.h"

#include <cstdio>
#include <thread>

#include "device/ButtonNumbering.h"
#include "sim/SimulatedDoorStation.h"

BenchStation::BenchStation(const DeviceState& state, int baud) : m_state(state), m_baud(baud) {}

BenchStation::~BenchStation() = default;

bool BenchStation::Start() {
    m_link.SetPort(1, kBusBaud, QString());
    QString error;
    // Only whether pacing is on reaches the simulation (baud 0 turns it off); the port set just
    // above carries the bus rate.
    if (!m_link.StartSimulation(&error, m_state, m_baud != 0)) {
        std::fprintf(stderr, "cannot start the simulated door station: %s\n", qPrintable(error));
        return false;
    }
    m_link.Start();
    if (!m_link.WaitForLink(std::chrono::seconds(10), &error, true)) {
        std::fprintf(stderr, "the simulated door station never linked: %s\n", qPrintable(error));
        return false;
    }
    // Let the link settle: the model exchange is over once the type is known.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return true;
}

CommandRunner BenchStation::Runner() {
    return m_link.Runner();
}

void BenchStation::ResetCounts() {
    Station().ResetByteCounts();
    m_link.TakeLogLines();
}

quint64 BenchStation::StationBytes() const {
    SimulatedDoorStation& station = *m_link.Simulation();
    return station.BytesReceived() + station.BytesSent();
}

DeviceState ThirtyTwoFlats() {
    DeviceState s = DeviceState::Defaults();
    s.panelString = "2D08D24---";
    for (int a = 1; a <= 32; ++a) {
        s.Name(a) = "[" + QByteArray::number(100 + a) + "]Resident " + QByteArray::number(a);
        // The button map stores each flat's panel position as a character offset from '0'.
        s.buttonMap[a - 1] = char(0x30 + ButtonIndexToPos("D08", "D24", a, "---"));
    }
    return s;
}

DeviceState ThousandCards() {
    DeviceState s = DeviceState::Blank();
    for (int i = 0; i < DeviceState::kCardSlots; ++i)
        s.AddCard(10000000 + i * 7, i % 33);
    return s;
}

quint64 LogLineBytes(const QStringList& lines) {
    quint64 bytes = 0;
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // The text after the first colon is hex, two digits per byte: "12:  0A0B" counts 2. A line
        // with no colon is counted whole, because indexOf returns -1.
        bytes += quint64(line.mid(colon + 1).trimmed().size() / 2);
    }
    return bytes;
}

quint64 BenchStation::LoggedBytes() {
    return LogLineBytes(m_link.TakeLogLines());
}

double PrintFigures(const char* what, int operations, std::chrono::duration<double> wall,
                    quint64 stationBytes, quint64 loggedBytes) {
    // Each byte costs a start bit, 8 data bits and a stop bit, so 9615 bytes take 10 s; the ratio
    // stays 0 when nothing was counted.
    const double lineSeconds = double(stationBytes) * 10.0 / kBusBaud;
    const double ratio = lineSeconds > 0 ? wall.count() / lineSeconds : 0.0;
    std::printf("%s: %d\n", what, operations);
    std::printf("bytes on the line: %llu (station count), %llu (traffic log)\n",
                static_cast<unsigned long long>(stationBytes),
                static_cast<unsigned long long>(loggedBytes));
    std::printf("wall time: %.3f s\n", wall.count());
    std::printf("modelled line time: %.3f s (10 bits per byte at %d baud)\n", lineSeconds,
                kBusBaud);
    std::printf("per operation: %.2f ms wall, %.2f ms line\n", 1000.0 * wall.count() / operations,
                1000.0 * lineSeconds / operations);
    std::printf("ratio: %.2f\n", ratio);
    return ratio;
}
