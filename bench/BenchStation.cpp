#include "BenchStation.h"

#include <cstdio>
#include <thread>

#include "CommThread.h"
#include "SimulatedDoorStation.h"

BenchStation::BenchStation(const DeviceState& state, int baud)
    : m_station(std::make_unique<SimulatedDoorStation>(state)),
      m_thread(std::make_unique<TRS485CommThread>()),
      m_baud(baud) {}

BenchStation::~BenchStation() {
    m_thread->Stop();
    m_station->Stop();
}

bool BenchStation::Start() {
    m_station->SetBaudRate(m_baud);
    QString error;
    if (!m_station->Start(&error)) {
        std::fprintf(stderr, "cannot start the simulated door station: %s\n", qPrintable(error));
        return false;
    }
    m_thread->SetDevicePath(m_station->DevicePath());
    m_thread->SetBaud(kBusBaud);
    m_thread->Start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(m_thread->DeviceLinked() && !m_thread->DeviceType().isEmpty())) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "the simulated door station never linked\n");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Let the link settle: the model exchange is over once the type is known.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return true;
}

CommandRunner BenchStation::Runner() {
    return ThreadCommandRunner(*m_thread);
}

void BenchStation::ResetCounts() {
    m_station->ResetByteCounts();
    m_thread->TakeLogLines();
}

quint64 BenchStation::StationBytes() const {
    return m_station->BytesReceived() + m_station->BytesSent();
}

quint64 BenchStation::LoggedBytes() {
    quint64 bytes = 0;
    for (const QString& line : m_thread->TakeLogLines()) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        bytes += quint64(line.mid(colon + 1).trimmed().size() / 2);
    }
    return bytes;
}

double PrintFigures(const char* what, int operations, std::chrono::duration<double> wall,
                    quint64 stationBytes, quint64 loggedBytes) {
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
