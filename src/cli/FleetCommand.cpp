/*
 * Parses the fleet command line, runs one operation on every station of a sites file through
 * FleetRunner, and reports the result as tab-separated lines or as one JSON document.
 * ParseFleetArgs first lets ParseBusCommand handle the shared options, then checks the fleet's
 * own: the operation word, the sites file, --jobs and -o. RunFleetCommand reads the sites file and
 * builds FleetOptions from the job count, the archive and the output folder. It hands a
 * LinePrinter to the runner so that each station's line appears as that station finishes. The
 * finished rows are then summed up by SummarizeRows, and ExitCode turns that summary into the
 * process exit code.
 */
#include "cli/FleetCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include "cli/BusCommand.h"
#include "cli/CliCommand.h"
#include "cli/CliJson.h"
#include "cli/CliRecording.h"
#include "fleet/FleetRunner.h"
#include "lang/Failure.h"

namespace {

// The command word, used in every usage error and passed to ParseBusCommand.
const QString kCommand = QStringLiteral("fleet");
// The defaults and the bound for --jobs, kept in step with the numbers printed by
// FleetCommandHelp.
constexpr int kDefaultJobs = 8;
constexpr int kMaxJobs = 256;

// Filled by ParseFleetArgs. `bus` holds the shared options and the leftover positional words in
// `rest`, where rest[0] is the operation and rest[1] is the sites file.
struct FleetArgs {
    BusArgs bus;
    FleetOperation operation = FleetOperation::Status;
    QString sitesFile;
    int jobs = kDefaultJobs;
    bool json = false;
    QString outputDir;
};

// Nothing when the run goes on; otherwise its exit code.
std::optional<int> ParseFleetArgs(const QStringList& args, FleetArgs* a) {
    // The fleet's own options, parsed beside the shared bus options. jobs and o each take a value;
    // json is a plain switch.
    const QList<QCommandLineOption> own{
        {{QStringLiteral("j"), QStringLiteral("jobs")},
         QStringLiteral("stations worked on at once"),
         QStringLiteral("N")},
        {QStringLiteral("json"), QStringLiteral("one JSON document on standard output")},
        {{QStringLiteral("o"), QStringLiteral("output")},
         QStringLiteral("backup: also the files DIR/<name>.ddx and .acd"),
         QStringLiteral("DIR")},
    };
    // A value here means parsing already ended the run, for example with help or a usage error,
    // and that value is the exit code.
    if (const auto done = ParseBusCommand(args, kCommand, FleetCommandHelp, &a->bus, own, 2))
        return done;
    const CliPortChoice& port = a->bus.port;
    // Each station's port comes from the sites file, so any command-line port choice is refused: a
    // non-empty path, a COM number above zero, or --simulate.
    if (!port.path.isEmpty() || port.comPort > 0 || port.simulate)
        return UsageError(kCommand, QStringLiteral("fleet takes each station's port from the "
                                                   "sites file, not --port, --com or --simulate"));
    // Both positional words are required: the operation comes first and the sites file second.
    if (a->bus.rest.size() < 2)
        return UsageError(kCommand,
                          QStringLiteral("fleet needs an operation (status, backup, check, drift) "
                                         "and a sites file"));
    // An operation word that is not recognised leaves the optional empty and is reported as a
    // usage error, quoting the word.
    const std::optional<FleetOperation> operation = ParseFleetOperationWord(a->bus.rest[0]);
    if (!operation)
        return UsageError(kCommand, QStringLiteral("unknown operation \"%1\"").arg(a->bus.rest[0]));
    a->operation = *operation;
    a->sitesFile = a->bus.rest[1];
    a->json = a->bus.IsSet(QStringLiteral("json"));
    // Values returns every occurrence of the option. Giving --jobs twice is therefore refused,
    // rather than letting one of the values win silently.
    const QStringList jobs = a->bus.Values(QStringLiteral("jobs"));
    if (jobs.size() > 1)
        return UsageError(kCommand, QStringLiteral("give --jobs only once"));
    if (!jobs.isEmpty()) {
        bool ok = false;
        // toInt clears ok for text such as "8x". Numbers such as "0" or "300" do parse, but fall
        // outside 1 to kMaxJobs and are refused by the range check.
        a->jobs = jobs.first().toInt(&ok);
        if (!ok || a->jobs < 1 || a->jobs > kMaxJobs)
            return UsageError(kCommand,
                              QStringLiteral("--jobs must be a number from 1 to %1").arg(kMaxJobs));
    }
    // The option is looked up by its short name; -o and --output are the same option.
    const QStringList outputs = a->bus.Values(QStringLiteral("o"));
    if (outputs.size() > 1)
        return UsageError(kCommand, QStringLiteral("give -o only once"));
    if (!outputs.isEmpty()) {
        // The output folder only has a meaning for backup, so -o given with status, check or drift
        // is a usage error.
        if (a->operation != FleetOperation::Backup)
            return UsageError(kCommand, QStringLiteral("-o is only for backup"));
        a->outputDir = outputs.first();
    }
    // Nothing means the arguments are valid and the run goes on with `a` filled in.
    return std::nullopt;
}

// The line of a station as it finishes: name, result, summary.
class LinePrinter final : public FleetObserver {
public:
    // quiet is true under --json. It keeps the per-station lines off standard output so that the
    // output holds only the single JSON document.
    explicit LinePrinter(bool quiet) : m_quiet(quiet) {}

    // Called by the runner for each station as it finishes. The lines therefore come in the order
    // the stations finish, not in sites-file order, and the index is not used.
    void StationFinished(int index, const StationRow& row) override {
        (void)index;
        if (!m_quiet)
            PrintOut(row.name + QLatin1Char('\t') + StationOutcomeWord(row.outcome) +
                     QLatin1Char('\t') + row.summary.shown);
    }
    // Warnings go to standard error even under --json, because standard output carries the JSON.
    void Warning(const QString& text) override {
        PrintErr(QStringLiteral("kv450ctl: warning: ") + text);
    }

private:
    bool m_quiet;
};

// One station's JSON object. It uses the untranslated summary.english and writes cardCount as null
// when the row has no card count.
QJsonObject RowJson(const StationRow& row, FleetOperation operation) {
    QJsonObject o{{"name", row.name},
                  {"port", row.port},
                  {"result", StationOutcomeWord(row.outcome)},
                  {"summary", row.summary.english},
                  {"model", row.model},
                  {"serial", row.serial},
                  {"softwareVersion", row.softwareVersion}};
    o.insert(QStringLiteral("cardCount"),
             row.cardCount ? QJsonValue(*row.cardCount) : QJsonValue(QJsonValue::Null));
    // Only status and drift compare a station with its archive, so only they get the archived
    // state, the archive entry id (null when there is none) and the differences.
    if (operation == FleetOperation::Status || operation == FleetOperation::Drift) {
        o.insert(QStringLiteral("archived"), ArchivedStateWord(row.archived));
        o.insert(QStringLiteral("archivedEntry"), row.baselineEntryId
                                                      ? QJsonValue(row.baselineEntryId)
                                                      : QJsonValue(QJsonValue::Null));
        QJsonArray differences;
        for (const RecordDifference& d : row.differences)
            differences.append(QJsonObject{{"part", RecordPartWord(d.part)},
                                           {"key", d.key},
                                           {"stationValue", d.stationValue},
                                           {"archivedValue", d.workspaceValue}});
        o.insert(QStringLiteral("differences"), differences);
    }
    // Only backup writes files, so the list of files written appears only for backup rows.
    if (operation == FleetOperation::Backup)
        o.insert(QStringLiteral("files"), QJsonArray::fromStringList(row.filesWritten));
    return o;
}

QJsonObject SummaryJson(const FleetSummary& s) {
    return {{"stations", s.stations}, {"succeeded", s.succeeded},     {"failed", s.failed},
            {"differs", s.differs},   {"notArchived", s.notArchived}, {"cancelled", s.cancelled}};
}

// Failure takes precedence over everything else. For example, a drift run with one failed station
// and three that differ returns kExitFailure, not kExitDifferences.
int ExitCode(FleetOperation operation, const FleetSummary& s) {
    if (s.failed > 0 || s.cancelled > 0)
        return kExitFailure;
    // Differences affect the exit code only for drift. A status run that finds a station differing
    // from its archive still returns kExitOk.
    if (operation == FleetOperation::Drift && (s.differs > 0 || s.notArchived > 0))
        return kExitDifferences;
    return kExitOk;
}

}  // namespace

int RunFleetCommand(const QStringList& args) {
    FleetArgs a;
    // Usage errors and help end the run here, before the sites file is read.
    if (const auto done = ParseFleetArgs(args, &a))
        return *done;
    // The body's return value becomes the command's exit code.
    return RunReportingFailure([&] {
        const SitesList sites = ReadSitesFile(a.sitesFile);
        // Notes about the sites file are only warnings; the run goes on with the stations that
        // were read.
        for (const QString& note : sites.notes)
            PrintErr(QStringLiteral("kv450ctl: warning: ") + note);

        FleetOptions options;
        options.jobs = a.jobs;
        // --no-archive turns off recording of results. It does not turn off the archive location,
        // which status and drift still read.
        options.record = !a.bus.noArchive;
        QString error;
        // A missing archive location is a warning, not a failure; the runner then gets no archive.
        options.archive = CliArchiveLocation(a.bus, &error);
        if (!options.archive)
            PrintErr(QStringLiteral("kv450ctl: warning: no history archive: ") + error);
        if (!a.outputDir.isEmpty()) {
            // mkpath also succeeds when the folder already exists. The write check comes before
            // any station is contacted, so a bad folder fails the whole run without touching a
            // station.
            if (!QDir().mkpath(a.outputDir) || !QFileInfo(a.outputDir).isWritable()) {
                PrintError(
                    QStringLiteral("%1: the folder cannot be created or written").arg(a.outputDir));
                return kExitFailure;
            }
            options.outputDir = a.outputDir;
        }

        // Run returns the rows of every station and calls the printer as each station finishes.
        FleetRunner runner(sites.sites, options);
        LinePrinter printer(a.json);
        const std::vector<StationRow> rows = runner.Run(a.operation, printer);
        // The summary drives both the printed output and the exit code below.
        const FleetSummary summary = SummarizeRows(rows);
        if (a.json) {
            QJsonArray list;
            for (const StationRow& row : rows)
                list.append(RowJson(row, a.operation));
            PrintJson({{"operation", FleetOperationWord(a.operation)},
                       {"sitesFile", a.sitesFile},
                       {"stations", list},
                       {"summary", SummaryJson(summary)}});
        } else {
            // In text mode, only the summary line follows the per-station lines.
            PrintOut(FleetSummaryLine(summary));
        }
        return ExitCode(a.operation, summary);
    });
}

// The usage text. Its defaults and exit codes restate kDefaultJobs, kMaxJobs and ExitCode.
QString FleetCommandHelp() {
    return QStringLiteral(
        "Usage: kv450ctl fleet status|backup|check|drift SITES.json [--jobs N] [--json]\n"
        "       [-o DIR] [--archive LOCATION | --no-archive]\n"
        "\n"
        "Runs one operation on every door station of a sites file at once, each on a link of\n"
        "its own (at most N at a time, default 8); a station that does not answer delays no\n"
        "other. The sites file (UTF-8 JSON):\n"
        "\n"
        "  {\"stations\": [{\"name\": \"Quayside Court A\", \"port\": \"tcp://10.1.2.3:4001\"},\n"
        "                {\"name\": \"Quayside Court B\", \"port\": \"rfc2217://10.1.2.4:2217\",\n"
        "                 \"serial\": \"0000012345\"}]}\n"
        "\n"
        "\"port\" is tcp://HOST:PORT, rfc2217://HOST:PORT or a device path; \"serial\", when\n"
        "given, is what the station must report (another serial is that station's failure and\n"
        "nothing is done). A name is used for the files of -o: a path separator in it is\n"
        "replaced by \"-\" (with a warning). An invalid file is refused with its line and the\n"
        "reason (exit 1).\n"
        "\n"
        "  status   reachable or not (with the reason), model, serial, software version, card\n"
        "           count, and whether the station differs from its last archived upload\n"
        "  backup   the whole record and the card list read into the history archive; with\n"
        "           -o DIR also into DIR/<name>.ddx and DIR/<name>.acd (DIR is created)\n"
        "  check    online check and diagnose of user codes 1-32 into the archive; a user code\n"
        "           without a valid answer fails the station\n"
        "  drift    each station compared with its last archived upload (result \"differs\",\n"
        "           or \"not-archived\" for a station the archive has no upload of)\n"
        "\n"
        "One line per station as it finishes, NAME<TAB>RESULT<TAB>SUMMARY (RESULT: succeeded,\n"
        "failed, differs, not-archived, cancelled), then a summary line. Every station's result\n"
        "is recorded in the history archive (status and drift read it even with --no-archive).\n"
        "\n"
        "  -j, --jobs N        stations at once, 1 to 256 (default 8)\n"
        "  --json              one JSON document instead of the lines: operation, sitesFile,\n"
        "                      stations (name, port, result, summary, model, serial,\n"
        "                      softwareVersion, cardCount; status and drift: archived,\n"
        "                      archivedEntry, differences; backup: files) and summary\n"
        "                      (stations, succeeded, failed, differs, notArchived, cancelled)\n"
        "  -o, --output DIR    backup: the folder of the files\n"
        "  --archive LOCATION, --no-archive   as for every command\n"
        "\n"
        "Exit codes: 0 every station succeeded (drift: and none differs), 1 a station failed\n"
        "or the sites file is invalid, 2 usage error, 3 drift found differences (or a station\n"
        "never archived) and none failed.\n");
}
