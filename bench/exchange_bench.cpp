// 200 exchanges of the information request (0x31, reply wanted) through ExecuteCommand against
// the simulated door station paced at 9615 baud: wall time against the line time of every byte
// that crossed the bus.
//
// First the same 200 exchanges are made by hand on the pseudo-terminal, without the
// communication thread: that baseline shows what the station's pacing and the kernel's
// wake-ups cost by themselves, so the thread's own share is the difference.
//
// With --port PORT the exchanges go to a station served elsewhere, paced at 9615 baud: a
// network port (kv450sim --baud 9615 --listen 127.0.0.1:PORT, or ser2net in front of
// kv450sim --baud 9615) or a device path. The line time then comes from the traffic log.

#include <cstdio>
#include <cstring>
#include <thread>

#include "BenchStation.h"
#include "RawBus.h"
#include "link/CommThread.h"
#include "link/InfoCommands.h"
#include "sim/SimulatedDoorStation.h"

namespace {

constexpr int kExchanges = 200;

// How late this machine wakes a thread from a 1 ms sleep, on average: the cost of each
// direction change on the simulated line (the station and the PC side both wait for it).
double MeanWakeLatenessMs() {
    constexpr int kSamples = 200;
    double total = 0;
    for (int i = 0; i < kSamples; ++i) {
        const auto before = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        total +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before)
                .count() -
            1.0;
    }
    return total / kSamples;
}

bool RawBaseline() {
    SimulatedDoorStation station(DeviceState::Defaults());
    station.SetBaudRate(kBusBaud);
    QString error;
    if (!station.Start(&error)) {
        std::fprintf(stderr, "cannot start the simulated door station: %s\n", qPrintable(error));
        return false;
    }
    RawBus bus(station.DevicePath());
    if (!bus.IsOpen()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(station.DevicePath()));
        return false;
    }
    bus.Exchange(0x31, QByteArray(1, '0'));  // settle
    station.ResetByteCounts();
    int failures = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kExchanges; ++i) {
        if (!bus.Exchange(0x31, QByteArray(1, '0')))
            ++failures;
    }
    const auto wall = std::chrono::steady_clock::now() - start;
    const quint64 bytes = station.BytesReceived() + station.BytesSent();
    const double line = double(bytes) * 10.0 / kBusBaud;
    const double seconds = std::chrono::duration<double>(wall).count();
    std::printf(
        "baseline without the thread: %d exchanges, %d failed, %.3f s wall, %.3f s line, "
        "%.2f ms per exchange above the line, ratio %.3f\n",
        kExchanges, failures, seconds, line, 1000.0 * (seconds - line) / kExchanges,
        seconds / line);
    station.Stop();
    return failures == 0;
}

// The same exchanges through the thread against an unpaced station: what the software path
// (thread, ExecuteCommand, station, pseudo-terminal) costs per exchange without any line time.
bool UnpacedRun() {
    BenchStation bench(DeviceState::Defaults(), 0);
    if (!bench.Start())
        return false;
    const CommandRunner run = bench.Runner();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kExchanges; ++i) {
        Request31ReadInfo request;
        request.SetWantReturnData(true);
        request.DoPacking();
        if (!run(request).succeeded)
            return false;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("unpaced station through the thread: %.2f ms per exchange\n", ms / kExchanges);
    return true;
}

// kExchanges requests 0x31 with reply through `run`; the wall time they took, and how many
// failed or brought no information reply.
std::chrono::steady_clock::duration TimedExchanges(const CommandRunner& run, int* failures) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kExchanges; ++i) {
        Request31ReadInfo request;
        request.SetWantReturnData(true);
        request.DoPacking();
        const ExchangeResult result = run(request);
        if (!result.succeeded || !ReplyAs<Reply31Info>(result.reply))
            ++*failures;
    }
    return std::chrono::steady_clock::now() - start;
}

// The exchanges through the thread on a port of the caller's choice.
int PortRun(const char* port) {
    BusLink link;
    link.SetPort(1, kBusBaud, QString::fromLocal8Bit(port));
    link.Start();
    QString why;
    if (!link.WaitForLink(std::chrono::seconds(10), &why, true)) {
        std::fprintf(stderr, "no door station linked on %s: %s\n", port, qPrintable(why));
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const CommandRunner run = link.Runner();
    link.TakeLogLines();
    int failures = 0;
    const auto wall = TimedExchanges(run, &failures);
    const quint64 logged = LogLineBytes(link.TakeLogLines());
    std::printf("port: %s\n", port);
    if (failures > 0)
        std::printf("failed exchanges: %d\n", failures);
    const double ratio = PrintFigures("exchanges", kExchanges, wall, logged, logged);
    return failures == 0 && ratio > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--port") == 0)
            return PortRun(argv[i + 1]);
    }
    const bool baseline = !(argc > 1 && std::strcmp(argv[1], "--no-baseline") == 0);
    if (baseline) {
        std::printf("wake-up lateness after a 1 ms sleep: %.3f ms on average\n",
                    MeanWakeLatenessMs());
        if (!UnpacedRun() || !RawBaseline())
            return 1;
    }

    BenchStation bench(DeviceState::Defaults());
    if (!bench.Start())
        return 1;
    const CommandRunner run = bench.Runner();

    bench.ResetCounts();
    int failures = 0;
    const auto wall = TimedExchanges(run, &failures);
    if (failures > 0)
        std::printf("failed exchanges: %d\n", failures);
    const double ratio =
        PrintFigures("exchanges", kExchanges, wall, bench.StationBytes(), bench.LoggedBytes());
    return failures == 0 && ratio > 0 ? 0 : 1;
}
