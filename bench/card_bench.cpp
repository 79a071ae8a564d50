// Backup and restore of 1000 cards against the simulated door station paced at 9615 baud:
// 67 card frames read (0xC0, then 0xC1 per frame) and a clear with 67 write frames (0xC2, then
// 0xC4 per 15 cards); wall time against the line time of every byte that crossed the bus.

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "BenchStation.h"
#include "device/CardFile.h"
#include "ops/CardOps.h"
#include "sim/SimulatedDoorStation.h"

namespace {

constexpr int kCards = 1000;  // ThousandCards()

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    BenchStation bench(ThousandCards());
    if (!bench.Start())
        return 1;
    const CommandRunner run = bench.Runner();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cards.acd"));

    bench.ResetCounts();
    const auto start = std::chrono::steady_clock::now();
    try {
        for (int i = 0; i < rounds; ++i) {
            NoProgress quiet;
            const auto read = BackupCardsToFile(run, file, quiet);
            if (!read || int(read->cards.size()) != kCards) {
                std::printf("backup %d read %zu cards\n", i, read ? read->cards.size() : 0);
                return 1;
            }
            QString add, del;
            const CardList cards = LoadCardFile(file, add, del);
            if (RestoreCards(run, cards, quiet) != kCards) {
                std::printf("restore %d wrote too few cards\n", i);
                return 1;
            }
        }
    } catch (const OpFailure& failure) {
        std::printf("card operation failed: %s\n", qPrintable(failure.Text()));
        return 1;
    }
    const auto wall = std::chrono::steady_clock::now() - start;
    if (bench.Station().State().CardCount() != kCards) {
        std::printf("the station holds %d cards after the restore\n",
                    bench.Station().State().CardCount());
        return 1;
    }
    const double ratio = PrintFigures("backups and restores of 1000 cards", rounds, wall,
                                      bench.StationBytes(), bench.LoggedBytes());
    return ratio > 0 ? 0 : 1;
}
