// The Trace page under a full bus: the simulated door station, paced at 9615 baud, sends trace
// frames back to back for a while (default 60 s) while the Trace page of the workspace
// (offscreen) takes them with its 100 ms timer. Printed: frames sent by the station, frames
// shown in the page's table (they must be equal: none lost), the longest time the
// user-interface thread spent in one timer batch (and in any one event, painting included),
// and the process's memory.
//
// With PREFILL, the table first gets that many rows (fed through the capture list in large
// batches, not timed), so the batches are timed with a full table: at 1000000 every batch
// also drops the oldest rows.
//
// Usage: trace_bench [SECONDS] [PREFILL]   (QT_QPA_PLATFORM defaults to offscreen)

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BenchStation.h"
#include "diagnostics/TracePage.h"
#include "link/CommShared.h"
#include "link/Frame.h"
#include "ops/TraceTableModel.h"
#include "sim/SimulatedDoorStation.h"
#include "workspace/WorkspaceFrame.h"
#include "workspace/WorkspacePages.h"

namespace {

// The application that times the events it delivers: the page's trace timer on its own.
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        QElapsedTimer clock;
        clock.start();
        ++depth;
        const bool result = QApplication::notify(receiver, event);
        --depth;
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (depth == 0) {
            longestEventMs = std::max(longestEventMs, ms);
            if (receiver == traceTimer && event->type() == QEvent::Timer) {
                longestBatchMs = std::max(longestBatchMs, ms);
                batchMsTotal += ms;
                ++batches;
            }
        }
        return result;
    }

    QObject* traceTimer = nullptr;
    int depth = 0;  // events delivered inside another one count with it
    double longestBatchMs = 0;
    double longestEventMs = 0;
    double batchMsTotal = 0;
    int batches = 0;
};

// A field of /proc/self/status in MB (Linux), 0 when unknown.
double StatusMb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void RunEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Puts `count` traced transfers into the capture list and lets the page's timer take them.
void Prefill(const TracePage& page, qsizetype count) {
    constexpr qsizetype kChunk = 50000;
    for (qsizetype first = 0; first < count; first += kChunk) {
        for (qsizetype n = first; n < std::min(count, first + kChunk); ++n) {
            QByteArray payload("00");
            payload.append(char(n % 33));
            payload.append(char((n + 5) % 33));
            payload.append(char(0x21 + n % 4));
            payload.append(char(n & 0xFF));
            auto reply = ParseReply(BuildFrameBytes(0x91, payload));
            CommUnit().AppendTraceFrame(
                std::unique_ptr<Reply91TraceFrame>(static_cast<Reply91TraceFrame*>(reply.release())));
        }
        const qint64 want = std::min<qint64>(count, first + kChunk);
        while (page.Table().Store().At(page.Table().Store().Size() - 1).no < want)
            RunEvents(50);
    }
}

// The rows the page has taken so far (rows dropped at the limit included).
qint64 RowsTaken(const TracePage& page) {
    const TraceRowStore& store = page.Table().Store();
    return store.IsEmpty() ? 0 : store.At(store.Size() - 1).no;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const qsizetype prefill = argc > 2 ? std::max(0, std::atoi(argv[2])) : 0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimingApplication app(argc, argv);

    BenchStation bench(DeviceState::Defaults());
    if (!bench.Start())
        return 1;
    SimulatedDoorStation& station = bench.Station();
    station.SetTraceInterval(0);
    station.SetTraceBackToBack(true);

    std::unique_ptr<WorkspaceFrame> frame(
        CreateFrame<WorkspaceFrame>(nullptr, bench.Link()));
    frame->SetLinkState(true);
    frame->resize(1100, 700);
    frame->show();
    frame->Pager()->setCurrentIndex(PageIndexOf("Page_Trace"));
    auto* page = static_cast<TracePage*>(frame->Page(PageIndexOf("Page_Trace")));
    app.traceTimer = page->findChild<QTimer*>(QStringLiteral("TraceTimer"));
    RunEvents(200);

    const double rssBefore = StatusMb("VmRSS:");
    const quint64 framesBefore = station.TraceFramesSent();
    station.ResetByteCounts();
    page->onStartTraceClicked();
    if (prefill > 0) {
        station.SetTraceBackToBack(false);
        Prefill(*page, prefill);
        station.SetTraceBackToBack(true);
    }
    const double rssFilled = StatusMb("VmRSS:");
    app.longestEventMs = app.longestBatchMs = app.batchMsTotal = 0;
    app.batches = 0;
    const auto start = std::chrono::steady_clock::now();
    RunEvents(seconds * 1000);

    // The station stops sending; the page takes what is still on the way.
    station.SetTraceBackToBack(false);
    const auto traced = std::chrono::steady_clock::now() - start;
    const quint64 lineBytes = station.BytesSent();
    quint64 sent = 0;
    qsizetype shown = 0;
    for (int waited = 0; waited < 5000; waited += 100) {
        RunEvents(100);
        sent = station.TraceFramesSent() - framesBefore;
        shown = RowsTaken(*page) - prefill;
        if (qsizetype(sent) == shown && station.BytesSent() == lineBytes)
            break;
    }
    const double rssAfter = StatusMb("VmRSS:");
    page->onStopTraceClicked();

    const double tracedSeconds = std::chrono::duration<double>(traced).count();
    const double lineSeconds = double(station.BytesSent()) * 10.0 / kBusBaud;
    std::printf("trace: %d s at %d baud, frames back to back, table prefilled with %lld rows\n",
                seconds, kBusBaud, static_cast<long long>(prefill));
    std::printf("table: %lld rows at the end\n",
                static_cast<long long>(page->Table().Store().Size()));
    std::printf("line busy: %.1f %% of the time (%llu bytes from the station)\n",
                100.0 * lineSeconds / tracedSeconds,
                static_cast<unsigned long long>(station.BytesSent()));
    std::printf("frames sent: %llu\n", static_cast<unsigned long long>(sent));
    std::printf("frames shown: %lld\n", static_cast<long long>(shown));
    std::printf("lost: %lld\n", static_cast<long long>(qsizetype(sent) - shown));
    std::printf("timer batches: %d, mean %.3f ms, longest %.3f ms\n", app.batches,
                app.batches > 0 ? app.batchMsTotal / app.batches : 0.0, app.longestBatchMs);
    std::printf("longest user-interface event of any kind: %.3f ms\n", app.longestEventMs);
    std::printf(
        "memory: %.1f MB resident before, %.1f MB after the prefill, %.1f MB after, "
        "%.1f MB peak\n",
        rssBefore, rssFilled, rssAfter, StatusMb("VmHWM:"));
    return qsizetype(sent) == shown ? 0 : 1;
}
