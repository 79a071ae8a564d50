// kv450ctl trace [--seconds N] [-o FILE]: the bus traffic the door station passes on while
// tracing, one line per transfer as it arrives, until Ctrl+C or N seconds; then the trace is
// stopped.

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "cli/BusCommand.h"
#include "cli/DiagCommands.h"
#include "lang/LanguageTexts.h"
#include "ops/BusLink.h"
#include "ops/ExportText.h"
#include "ops/TraceOps.h"
#include "ops/TraceRows.h"

namespace {

constexpr auto kCollectInterval = std::chrono::milliseconds(100);  // as the page's timer

// The signal handler writes this flag and the collection loop reads it; as an atomic it needs no
// lock between them.
std::atomic<bool> g_interrupted{false};

void OnInterrupt(int) {
    g_interrupted = true;
}

// Ctrl+C (and a plain kill) end the collection instead of the program, so the stop is still
// sent; the previous handlers come back at the end.
class InterruptGuard {
public:
    // Cleared first, so an interrupt from an earlier run does not end this one at once.
    InterruptGuard() {
        g_interrupted = false;
        struct sigaction action = {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        // The old actions are saved in the members so the destructor can put them back exactly.
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
    }
    // The handlers last exactly as long as the guard object in Trace.
    ~InterruptGuard() {
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    struct sigaction m_oldInt = {};
    struct sigaction m_oldTerm = {};
};

struct TraceArgs {
    BusArgs bus;
    // -1 means no time limit; "--seconds 0" makes the loop body never run, so the trace is stopped
    // right after it starts.
    int seconds = -1;  // -1: until interrupted
    QString output;    // -o FILE
};

std::optional<int> ParseTraceArgs(const QStringList& args, TraceArgs* parsed) {
    const QString command = QStringLiteral("trace");
    const QList<QCommandLineOption> own = {
        QCommandLineOption(QStringLiteral("seconds"), QStringLiteral("trace for N seconds"),
                           QStringLiteral("a whole number N")),
        QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                           QStringLiteral("also write the export"),
                           QStringLiteral("the file name FILE")),
    };
    // A returned value is an exit code to end with (help or a usage error); nullopt means parsing
    // goes on.
    if (const auto done = ParseBusCommand(args, command, TraceCommandHelp, &parsed->bus, own, 0))
        return *done;
    const QStringList seconds = parsed->bus.Values(QStringLiteral("seconds"));
    if (!seconds.isEmpty()) {
        bool ok = false;
        const int n = seconds.first().toInt(&ok);
        // Rejects text, negative numbers and a repeated option; for example "--seconds 5 --seconds
        // 6" is a usage error.
        if (!ok || n < 0 || seconds.size() > 1)
            return UsageError(command, QStringLiteral("--seconds needs one whole number"));
        parsed->seconds = n;
    }
    const QStringList outputs = parsed->bus.Values(QStringLiteral("output"));
    if (outputs.size() > 1)
        return UsageError(command, QStringLiteral("-o needs one FILE"));
    // value(0) gives an empty string when -o is absent, which means no export.
    parsed->output = outputs.value(0);
    if (!parsed->output.isEmpty()) {
        // The path is checked before anything is done on the bus, so a bad path costs no trace; it
        // gives exit 1, not a usage error.
        if (const QString problem = OutputFileProblem(parsed->output); !problem.isEmpty()) {
            PrintError(problem);
            return 1;
        }
    }
    return std::nullopt;
}

int Trace(BusLink& bus, const TraceArgs& parsed) {
    const TraceLink link = BusTraceLink(bus);
    TraceRowStore rows;
    const QString tab(QLatin1Char('\t'));
    // Each batch is stored first, then only its newly added rows are printed. The min keeps the
    // start index at zero or above should the store hold fewer rows than the batch. Example: a
    // batch of 5 into a store that now has 12 rows prints rows 7 to 11.
    const TraceBatchSink printAndKeep = [&](const TraceRecords& records) {
        rows.Append(records);
        const qsizetype fresh = std::min(rows.Size(), qsizetype(records.size()));
        for (qsizetype i = rows.Size() - fresh; i < rows.Size(); ++i)
            PrintOut(TraceRowFields(rows.At(i)).join(tab));
    };

    // The guard is set up before the trace starts and lives until return, so it also covers
    // StopTrace and the export.
    const InterruptGuard interrupts;
    StartTrace(link);
    // With seconds at -1 this end lies in the past, but the loop then ignores it because seconds <
    // 0 is tested first.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(parsed.seconds);
    while (!g_interrupted && (parsed.seconds < 0 || std::chrono::steady_clock::now() < end)) {
        // Frames are drained every 100 ms, so an interrupt or the deadline is noticed within about
        // one interval plus one drain.
        std::this_thread::sleep_for(kCollectInterval);
        DrainTraceFrames(link, printAndKeep);
    }
    // The stop is sent however the loop ended; frames that arrive in the meantime go through the
    // same sink and are printed and kept.
    const bool stopped = StopTrace(link, printAndKeep);

    // The export is written even when the stop failed, and it holds every row, damaged ones
    // included.
    if (!parsed.output.isEmpty())
        WriteExportFile(parsed.output, rows.ExportLines());
    // Frames that came with a wrong checksum are lines of their own ("Damaged"); their number
    // closes the run, so that a damaged line is not taken for noise of the terminal.
    if (rows.DamagedCount() > 0)
        PrintErr(LangNumber("APP_TraceDamagedFrames", rows.DamagedCount()));
    // A failed stop gives exit 1 even though the rows were printed and the export written.
    if (!stopped) {
        PrintError(Lang("APP_StopTraceAgain"));
        return 1;
    }
    return 0;
}

}  // namespace

QString TraceCommandHelp() {
    return QStringLiteral(
               "Usage: kv450ctl [--port PATH | --com N | --simulate] trace [--seconds N] "
               "[-o FILE]\n"
               "       [--log]\n"
               "\n"
               "Starts the door station's bus trace (command 0x90) and prints one line per "
               "bus\n"
               "transfer the station passes on, as it arrives, fields separated by tabs: No.,\n"
               "Time (hh:mm:ss.zzz), Transfer Status (Success or Test), Source Address,\n"
               "Destination Address, Command Code, Command Data. Ctrl+C or the end of N "
               "seconds\n"
               "stops the trace (command 0x92); the transfers still on their way are printed\n"
               "first. A trace frame that arrives with a wrong checksum is a line of its own\n"
               "with the status Damaged, no addresses and its bytes as received as the data;\n"
               "at the end standard error says how many there were (\"3 damaged frames\").\n"
               "\n"
               "  --seconds N        trace for N seconds (default: until Ctrl+C)\n"
               "  -o, --output FILE  also write the trace export (the lines above under a "
               "header\n"
               "                     line, CR LF line ends)\n"
               "\n") +
           PortOptionsHelp() +
           QStringLiteral(
               "\n"
               "Exit codes: 0 success, 1 no door station, the stop failed (\"Stop trace\n"
               "failed,Please try again!\") or the file could not be written, 2 usage "
               "error.\n");
}

int RunTraceCommand(const QStringList& args) {
    TraceArgs parsed;
    if (const auto done = ParseTraceArgs(args, &parsed))
        return *done;
    return RunOnLink(parsed.bus, [&](BusLink& bus) { return Trace(bus, parsed); });
}
