// A full upload of a 32-flat door station (38 exchanges) against the simulated door station
// paced at 9615 baud: wall time against the line time of every byte that crossed the bus.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BenchStation.h"
#include "device/DeviceRecord.h"
#include "ops/OpFailure.h"
#include "ops/UploadOps.h"

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    BenchStation bench(ThirtyTwoFlats());
    if (!bench.Start())
        return 1;
    const CommandRunner run = bench.Runner();

    bench.ResetCounts();
    const auto start = std::chrono::steady_clock::now();
    try {
        for (int i = 0; i < rounds; ++i) {
            DeviceRecord device;
            NoProgress quiet;
            UploadAll(run, device, quiet);
            if (device.NameList().size() != 32) {
                std::printf("upload %d read %zu entries\n", i, device.NameList().size());
                return 1;
            }
        }
    } catch (const OpFailure& failure) {
        std::printf("upload failed: %s\n", qPrintable(failure.Text()));
        return 1;
    }
    const auto wall = std::chrono::steady_clock::now() - start;
    const double ratio =
        PrintFigures("32-flat uploads", rounds, wall, bench.StationBytes(), bench.LoggedBytes());
    return ratio > 0 ? 0 : 1;
}
