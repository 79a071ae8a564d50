// The bus diagnostics.
//
// 1. Online Check and Diagnose of all 32 user codes against the simulated door station paced at
//    9615 baud: wall time against the line time of every byte that crossed the bus.
// 2. The trace table without any bus: 250 000 traced transfers fed into the row store and its
//    table model in batches; the time of one batch when the table holds 10 000 rows and when it
//    holds 250 000 rows (appending must not slow down as the table grows).
//
// Usage: diag_bench [ROUNDS] (check and diagnose rounds, default 2). The last line is the
// ratio of part 1.

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QFile>

#include "BenchStation.h"
#include "link/CommThread.h"
#include "link/Frame.h"
#include "link/TraceCommands.h"
#include "ops/DiagnosticOps.h"
#include "ops/TraceTableModel.h"

namespace {

constexpr int kTraceRows = 250000;
constexpr int kTraceBatch = 1000;
constexpr int kSampleBatches = 5;  // median of the batches ending at each mark

// Every user code has a monitor: most online, every fifth offline, one garbled answer.
DeviceState ThirtyTwoMonitors() {
    DeviceState s = DeviceState::Defaults();
    for (int a = 1; a <= DeviceState::kMonitors; ++a)
        s.Monitor(a) = SimMonitor{a % 5 != 0, 600 + a, 580 + a};
    s.Monitor(7).answer = SimMonitorAnswer::Garbled;
    return s;
}

struct Figures {
    std::chrono::duration<double> wall{};
    quint64 stationBytes = 0;
};

Figures TimeCheck(BenchStation& bench, MonitorCheckKind kind, int rounds, int* rowCount) {
    NoProgress quiet;
    BusLink& link = bench.Link();
    const DetectDevSwitch detectDev = [&link](bool on) { link.SetDetectDev(on); };
    bench.ResetCounts();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        *rowCount += int(RunMonitorCheck(bench.Runner(), kind, kFirstUserCode, kLastUserCode, {},
                                         quiet, detectDev)
                             .size());
    }
    Figures f;
    f.wall = std::chrono::steady_clock::now() - start;
    f.stationBytes = bench.StationBytes();
    return f;
}

// Resident memory of the process in MB (Linux), 0 when unknown.
double ResidentMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

TraceRecords MakeBatch(int first) {
    TraceRecords records;
    records.reserve(kTraceBatch);
    for (int i = 0; i < kTraceBatch; ++i) {
        const int n = first + i;
        QByteArray payload("0");
        payload.append(n % 7 == 0 ? '1' : '0');
        payload.append(char(n % 33));
        payload.append(char((n + 5) % 33));
        payload.append(char(0x21 + n % 4));
        payload.append(char(n & 0xFF));
        payload.append(char((n >> 8) & 0xFF));
        auto reply = ParseReply(BuildFrameBytes(0x91, payload));
        records.emplace_back(static_cast<Reply91TraceFrame*>(reply.release()));
    }
    return records;
}

// CPU time of this thread in milliseconds: what a batch costs, without the time the thread
// waits for a core on a busy machine.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// One feed of kTraceRows rows into a fresh model; the time of every batch.
std::vector<double> FeedTraceTable(const std::vector<TraceRecords>& batches, int* rows) {
    TraceTableModel model;
    std::vector<double> batchMs;
    for (const TraceRecords& batch : batches) {
        const double start = ThreadCpuMs();
        model.AppendBatch(batch);
        batchMs.push_back(ThreadCpuMs() - start);
    }
    *rows = model.rowCount();
    return batchMs;
}

void TraceTableBench() {
    // Memory first, as on the page: each batch is freed once its rows are in the table.
    double mbUsed = 0;
    {
        const double mbBefore = ResidentMb();
        TraceTableModel model;
        for (int first = 0; first < kTraceRows; first += kTraceBatch)
            model.AppendBatch(MakeBatch(first));
        mbUsed = ResidentMb() - mbBefore;
    }

    std::vector<TraceRecords> batches;
    for (int first = 0; first < kTraceRows; first += kTraceBatch)
        batches.push_back(MakeBatch(first));  // made outside the timing

    // The median of the batches that end at a mark, the best of three feeds.
    const auto around = [](const std::vector<double>& batchMs, int rows) {
        const int last = rows / kTraceBatch;  // batches 1..last fill `rows` rows
        return Median(
            std::vector<double>(batchMs.begin() + (last - kSampleBatches), batchMs.begin() + last));
    };
    constexpr int kFeeds = 3;
    double at10k = 1e9;
    double at250k = 1e9;
    int rows = 0;
    for (int feed = 0; feed < kFeeds; ++feed) {
        const std::vector<double> batchMs = FeedTraceTable(batches, &rows);
        at10k = std::min(at10k, around(batchMs, 10000));
        at250k = std::min(at250k, around(batchMs, kTraceRows));
    }

    std::printf(
        "trace table: %d rows in batches of %d (row store and table model), "
        "best of %d feeds, thread CPU time\n",
        rows, kTraceBatch, kFeeds);
    std::printf("per batch at 10000 rows: %.3f ms\n", at10k);
    std::printf("per batch at 250000 rows: %.3f ms\n", at250k);
    std::printf("growth: %.2f (at most 2.00)\n", at10k > 0 ? at250k / at10k : 0.0);
    std::printf("memory of the table: about %.0f MB for %d rows\n", mbUsed, rows);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;

    TraceTableBench();

    BenchStation bench(ThirtyTwoMonitors());
    if (!bench.Start())
        return 1;
    int rows = 0;
    const Figures check = TimeCheck(bench, MonitorCheckKind::OnlineCheck, rounds, &rows);
    PrintFigures("online check rows", rows, check.wall, check.stationBytes, 0);
    const int checkRows = rows;
    const Figures diagnose = TimeCheck(bench, MonitorCheckKind::Diagnose, rounds, &rows);
    PrintFigures("diagnose rows", rows - checkRows, diagnose.wall, diagnose.stationBytes, 0);

    const double wall = check.wall.count() + diagnose.wall.count();
    const double line = double(check.stationBytes + diagnose.stationBytes) * 10.0 / kBusBaud;
    std::printf("both checks: %d rows, %.3f s wall, %.3f s line\n", rows, wall, line);
    std::printf("ratio: %.2f\n", line > 0 ? wall / line : 0.0);
    return rows == 2 * rounds * kLastUserCode ? 0 : 1;
}
