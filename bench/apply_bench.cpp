// The apply and the card sync against the simulated door station paced at 9615 baud: wall time
// of the whole operation (read, write, verify) against the line time of every byte that
// crossed the bus, and the frames sent by code.
//
//  - A 32-flat station and a device file that differs in one flat's name and one parameter:
//    the apply must send exactly one 0x30 frame, one name-list entry frame (0x33 "3") and the
//    update step (0x38), never the clear (0x35).
//  - A 1000-card station and a card file with 10 cards added and 10 removed: the sync must send
//    at most two 0xC4 and two 0xC3 frames, never 0xC2.
//
// apply_bench [N]: N rounds of each (default 1); the station is put back between rounds.

#include <QByteArray>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>

#include "BenchStation.h"
#include "device/DeviceRecord.h"
#include "device/ParamTable.h"
#include "ops/ApplyOps.h"
#include "ops/CardSync.h"
#include "ops/OpFailure.h"
#include "ops/UploadOps.h"
#include "sim/SimulatedDoorStation.h"

namespace {

constexpr int kCardsChanged = 10;

// The requests the station received, counted by code (0x33 by its frame type: "33/3").
std::map<QString, int> FramesByCode(const SimulatedDoorStation& station) {
    std::map<QString, int> counts;
    for (const QByteArray& frame : station.ReceivedRequests()) {
        QString code =
            QStringLiteral("%1").arg(quint8(frame.at(1)), 2, 16, QLatin1Char('0')).toUpper();
        if (code == QLatin1String("33") && frame.size() > 5)
            code += QLatin1Char('/') + QChar::fromLatin1(frame.at(5));
        ++counts[code];
    }
    return counts;
}

int Count(const std::map<QString, int>& counts, const char* code) {
    const auto it = counts.find(QString::fromLatin1(code));
    return it == counts.end() ? 0 : it->second;
}

// Runs `operation` `rounds` times from `state`, timing only the operation; prints the frames of
// the last round and the figures. Returns those frames, or nothing when an operation said it
// failed.
std::optional<std::map<QString, int>> TimedRounds(BenchStation& bench, const DeviceState& state,
                                                  int rounds, const char* what,
                                                  const std::function<bool(int)>& operation) {
    std::map<QString, int> frames;
    bench.ResetCounts();
    std::chrono::steady_clock::duration wall{};
    for (int i = 0; i < rounds; ++i) {
        bench.Station().SetState(state);
        bench.Station().ClearReceivedFrames();
        const auto start = std::chrono::steady_clock::now();
        const bool done = operation(i);
        wall += std::chrono::steady_clock::now() - start;
        if (!done)
            return std::nullopt;
        frames = FramesByCode(bench.Station());
    }
    std::printf("frames sent by code:");
    for (const auto& [code, count] : frames)
        std::printf(" 0x%s %d", qPrintable(code), count);
    std::printf("\n");
    PrintFigures(what, rounds, wall, bench.StationBytes(), bench.LoggedBytes());
    return frames;
}

bool ApplyRounds(int rounds) {
    std::printf("== apply: a 32-flat station, one flat's name and one parameter differ\n");
    const DeviceState state = ThirtyTwoFlats();
    BenchStation bench(state);
    if (!bench.Start())
        return false;
    const CommandRunner run = bench.Runner();

    // The device file: the station as uploaded, with one name and one parameter changed.
    DeviceRecord file;
    NoProgress quiet;
    UploadAll(run, file, quiet);
    for (const auto& item : file.NameList()) {
        if (item->Address() == 17)
            item->SetOwnerName(QStringLiteral("Newcomer"));
    }
    SetParamValue(file, *FindParam("UnLockTime"), state.params.unlockTime == 8 ? 9 : 8);

    const auto frames =
        TimedRounds(bench, state, rounds, "applies (read, write, verify)", [&](int i) {
            const auto station = ReadStationRecord(run, quiet);
            const ApplyPlan plan(*station, file);
            const ApplyResult result = ExecuteApply(run, plan, file, quiet);
            if (result.Verified() && result.verified.size() == 2)
                return true;
            std::printf("apply %d: %zu verified, %zu failed\n", i, result.verified.size(),
                        result.failed.size());
            return false;
        });
    if (!frames)
        return false;
    const bool asPlanned =
        Count(*frames, "30") == 1 && Count(*frames, "33/3") == 1 && Count(*frames, "38") == 1 &&
        Count(*frames, "35") == 0 &&
        Count(*frames, "33/0") + Count(*frames, "33/1") + Count(*frames, "33/2") == 0;
    if (!asPlanned)
        std::printf("the apply did not send one 0x30, one 0x33 entry and one 0x38 alone\n");
    return asPlanned;
}

bool SyncRounds(int rounds) {
    std::printf("== cards sync: a 1000-card station, 10 cards added and 10 removed\n");
    const DeviceState state = ThousandCards();
    BenchStation bench(state);
    if (!bench.Start())
        return false;
    const CommandRunner run = bench.Runner();

    // The card file: the station's cards without the first ten, with ten new ones.
    CardHolding file;
    const auto cards = state.Cards();
    for (size_t i = kCardsChanged; i < cards.size(); ++i) {
        file.cards.emplace_back(QStringLiteral("%1").arg(cards[i].second, 2, 10, QLatin1Char('0')),
                                SimCardText(cards[i].first));
    }
    for (int i = 0; i < kCardsChanged; ++i)
        file.cards.emplace_back(QStringLiteral("05"), SimCardText(12000000 + i));

    const auto frames =
        TimedRounds(bench, state, rounds, "card syncs (read, write, verify)", [&](int i) {
            NoProgress quiet;
            const CardSyncPlan plan = PlanCardSync(ReadStationCards(run, quiet), file, false);
            const CardSyncResult result = ExecuteCardSync(run, plan, quiet);
            if (result.Verified() && result.added == kCardsChanged &&
                result.removed == kCardsChanged)
                return true;
            std::printf("sync %d: %d added, %d removed, verified %d\n", i, result.added,
                        result.removed, int(result.Verified()));
            return false;
        });
    if (!frames)
        return false;
    const bool asPlanned =
        Count(*frames, "C4") <= 2 && Count(*frames, "C3") <= 2 && Count(*frames, "C2") == 0;
    if (!asPlanned)
        std::printf("the sync sent more than two 0xC4 or 0xC3 frames, or a 0xC2\n");
    return asPlanned;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    try {
        const bool applied = ApplyRounds(rounds);
        const bool synced = SyncRounds(rounds);
        return applied && synced ? 0 : 1;
    } catch (const Failure& failure) {
        std::printf("failed: %s\n", qPrintable(failure.Text()));
        return 1;
    }
}
