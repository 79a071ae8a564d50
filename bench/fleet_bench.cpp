// kv450ctl fleet backup of 16 simulated door stations on 127.0.0.1, each behind its own
// listener (raw TCP) and paced at 9615 baud, with the whole record (32 flats) and the card list
// read into an archive of its own. First each station is backed up alone, one after the other,
// then all of them at once with --jobs 16. Prints each figure and the last line
// "ratio: X.XX" (the wall time of all at once / the slowest single station's backup; 1.15 at
// most is the aim). The CPU time is the whole process's, the 16 simulated stations included.
//
//   fleet_bench [STATIONS]   (default 16)

#include <sys/resource.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BenchStation.h"
#include "fleet/FleetRunner.h"
#include "sim/SimulatedDoorStation.h"
#include "sim/StationListener.h"

namespace {

using Seconds = std::chrono::duration<double>;

struct NetBenchStation {
    std::unique_ptr<SimulatedDoorStation> station;
    std::unique_ptr<StationListener> listener;
};

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs a backup of `sites`; false when a station did not succeed.
bool Backup(const std::vector<Site>& sites, const FleetOptions& options, Seconds* wall) {
    FleetRunner runner(sites, options);
    FleetObserver quiet;
    const auto start = std::chrono::steady_clock::now();
    const std::vector<StationRow> rows = runner.Run(FleetOperation::Backup, quiet);
    *wall = std::chrono::steady_clock::now() - start;
    bool ok = true;
    for (const StationRow& row : rows) {
        if (row.outcome != StationOutcome::Succeeded) {
            std::printf("%s: %s: %s\n", qPrintable(row.name),
                        qPrintable(StationOutcomeWord(row.outcome)), qPrintable(row.summary));
            ok = false;
        }
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // Qt's SQL plugins want it
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 16;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    DeviceState state = ThirtyTwoFlats();
    for (int i = 0; i < 50; ++i)
        state.AddCard(20000000 + i * 11, i % 33);
    std::vector<NetBenchStation> stations(static_cast<size_t>(count));
    std::vector<Site> sites;
    for (int i = 0; i < count; ++i) {
        NetBenchStation& net = stations[size_t(i)];
        state.serial = QByteArray::number(7000000000LL + i);
        net.station = std::make_unique<SimulatedDoorStation>(state);
        net.station->SetBaudRate(kBusBaud);
        QString error;
        if (!net.station->Start(&error)) {
            std::printf("station %d: %s\n", i, qPrintable(error));
            return 1;
        }
        net.listener = std::make_unique<StationListener>(net.station->DevicePath(),
                                                         StationListener::Mode::RawTcp);
        if (!net.listener->Listen(QStringLiteral("127.0.0.1:0"), &error)) {
            std::printf("listener %d: %s\n", i, qPrintable(error));
            return 1;
        }
        sites.push_back({QStringLiteral("Station %1").arg(i + 1, 2, 10, QLatin1Char('0')),
                         net.listener->Address(),
                         {}});
    }
    FleetOptions options;
    options.archive = ArchiveLocation{};
    options.archive->filePath = dir.filePath(QStringLiteral("archive.sqlite"));
    options.outputDir = dir.filePath(QStringLiteral("backups"));
    QDir().mkpath(options.outputDir);

    Seconds slowest{0};
    Seconds single{0};
    for (const Site& site : sites) {
        options.jobs = 1;
        if (!Backup({site}, options, &single))
            return 1;
        slowest = std::max(slowest, single);
    }
    std::printf("stations: %d (32 flats and 50 cards each, paced at %d baud, over TCP)\n", count,
                kBusBaud);
    std::printf("slowest single backup: %.2f s\n", slowest.count());

    options.jobs = count;
    Seconds all{0};
    const double cpuBefore = CpuSeconds();
    if (!Backup(sites, options, &all))
        return 1;
    const double cpu = CpuSeconds() - cpuBefore;
    std::printf(
        "fleet backup --jobs %d: %.2f s wall, %.2f s CPU (the process, simulators "
        "included)\n",
        count, all.count(), cpu);
    const double ratio = all.count() / slowest.count();
    std::printf("ratio: %.2f\n", ratio);
    return 0;
}
