// kv450ctl history [--station SERIAL] | show ID [-o FILE] | diff ID1 ID2 | voltages SERIAL
// [USERCODE]: what the history archive recorded, as text lines or one JSON document.

#include "cli/HistoryCommand.h"

#include <QJsonArray>
#include <QJsonObject>

#include "archive/Archive.h"
#include "archive/SnapshotComparison.h"
#include "cli/BusCommand.h"
#include "cli/CliCommand.h"
#include "cli/CliJson.h"
#include "cli/CliOutput.h"
#include "cli/CliRecording.h"
#include "cli/CompareSupport.h"
#include "lang/Failure.h"
#include "lang/SafeSave.h"
#include "ops/DiagnosticOps.h"

namespace {

// The command word used in usage errors and for ParseBusCommand.
const QString kCommand = QStringLiteral("history");
// The exit code of a diff that found differences (as kv450ctl diff).
constexpr int kExitDifferent = 3;

// Filled by ParseHistoryArgs. `values` holds the positional words after the action; for example,
// "show 42" gives action "show" and values ["42"].
struct HistoryArgs {
    BusArgs bus;
    QString action;  // list, show, diff, voltages
    QStringList values;
    QString station;
    QString output;
    bool json = false;
};

// Times are printed in UTC, in ISO form with milliseconds, so text and JSON output do not depend
// on the local time zone.
QString TimeText(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODateWithMs);
}

std::optional<int> ParseHistoryArgs(const QStringList& args, HistoryArgs* parsed) {
    const QList<QCommandLineOption> own = {
        QCommandLineOption(QStringLiteral("json"), QStringLiteral("one JSON document")),
        QCommandLineOption(QStringLiteral("station"), QStringLiteral("one station's entries"),
                           QStringLiteral("the serial number SERIAL")),
        QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")},
                           QStringLiteral("the file to write"), QStringLiteral("the file name")),
    };
    // A value means help or a usage error ended parsing, and that value is the exit code.
    if (const auto done = ParseBusCommand(args, kCommand, HistoryCommandHelp, &parsed->bus, own))
        return done;
    BusArgs& bus = parsed->bus;
    parsed->json = bus.IsSet(QStringLiteral("json"));
    parsed->station = bus.Value(QStringLiteral("station"));
    parsed->output = bus.Value(QStringLiteral("output"));
    // With no positional word the action is "list", so a plain "kv450ctl history" lists the
    // entries.
    parsed->action = bus.rest.value(0, QStringLiteral("list"));
    parsed->values = bus.rest.mid(1);
    // Every action reads the archive, so turning the archive off is a usage error rather than an
    // empty result.
    if (bus.noArchive)
        return UsageError(kCommand, QStringLiteral("history reads an archive: drop --no-archive"));
    const QString& act = parsed->action;
    const qsizetype n = parsed->values.size();
    // --station and -o are each tied to one action and are refused with any other, including the
    // default list.
    if (!parsed->station.isEmpty() && act != QLatin1String("list"))
        return UsageError(kCommand, QStringLiteral("--station is only for the listing"));
    if (!parsed->output.isEmpty() && act != QLatin1String("show"))
        return UsageError(kCommand, QStringLiteral("-o is only for show"));
    if (act == QLatin1String("list")) {
        if (n > 0)
            return UsageError(kCommand,
                              QStringLiteral("unexpected argument \"%1\"").arg(parsed->values[0]));
    } else if (act == QLatin1String("show")) {
        if (n != 1)
            return UsageError(kCommand, QStringLiteral("show needs one entry ID"));
    } else if (act == QLatin1String("diff")) {
        if (n != 2)
            return UsageError(kCommand, QStringLiteral("diff needs two entry IDs"));
    } else if (act == QLatin1String("voltages")) {
        if (n < 1 || n > 2)
            return UsageError(kCommand, QStringLiteral("voltages needs SERIAL [USERCODE]"));
        bool ok = true;
        // When only SERIAL is given, kFirstUserCode stands in and passes the check. "abc" fails
        // the parse, and "40" parses but fails IsUserCode. This only validates; Voltages reads the
        // text again.
        const int userCode = n == 2 ? parsed->values[1].toInt(&ok) : kFirstUserCode;
        if (!ok || !IsUserCode(userCode))
            return UsageError(kCommand, QStringLiteral("USERCODE must be 1 to 32"));
    } else {
        // Anything other than list, show, diff or voltages ends the run as a usage error.
        return UsageError(kCommand, QStringLiteral("unknown action \"%1\"").arg(act));
    }
    return std::nullopt;
}

// The archive, or nothing after the reason was printed. A read-only archive is said and used.
std::unique_ptr<Archive> OpenArchive(const BusArgs& bus) {
    QString error;
    // The location comes from --archive or the default. When it cannot be settled, the reason is
    // printed and nothing is returned.
    const std::optional<ArchiveLocation> location = CliArchiveLocation(bus, &error);
    if (!location) {
        PrintError(error);
        return nullptr;
    }
    std::unique_ptr<Archive> archive = Archive::Open(*location);
    // An unusable archive is reported with the archive's own message, and the command then exits
    // with failure.
    if (archive->GetState() == Archive::State::Unavailable) {
        PrintError(archive->Message());
        return nullptr;
    }
    // A read-only archive is still returned after a warning, because history only reads.
    if (archive->GetState() == Archive::State::ReadOnly)
        PrintErr(QStringLiteral("kv450ctl: warning: ") + archive->Message());
    return archive;
}

// The entry `text` names; throws Failure when there is none.
ArchivedEntry EntryOf(const Archive& archive, const QString& text) {
    bool ok = false;
    // Text that is not a number clears ok and skips the lookup. "abc" and an id with no entry
    // therefore end in the same failure.
    const qint64 id = text.toLongLong(&ok);
    std::optional<ArchivedEntry> entry = ok ? archive.Entry(id) : std::nullopt;
    if (!entry)
        throw Failure(QString(), QStringLiteral("the archive holds no entry %1").arg(text));
    return *entry;
}

// The entry's snapshot, checked by its reader; throws Failure saying why it cannot be opened.
void RequireSnapshot(const ArchivedEntry& stored) {
    // An empty refusal means the snapshot reader accepts the stored snapshot.
    if (const QString refusal = SnapshotRefusal(stored); !refusal.isEmpty())
        throw Failure(QString(), refusal);
}

int List(const Archive& archive, const HistoryArgs& a) {
    // The station filter is passed as given; it is empty when --station was not used.
    const std::vector<ArchiveListing> rows = archive.List(a.station);
    if (a.json) {
        QJsonArray entries;
        for (const ArchiveListing& row : rows)
            entries.append(QJsonObject{{"id", row.id},
                                       {"time", TimeText(row.timeUtc)},
                                       {"serial", row.serial},
                                       {"model", row.model},
                                       {"operation", row.operation},
                                       {"result", row.result},
                                       {"summary", row.summary},
                                       {"snapshot", row.snapshotKind}});
        PrintJson({{"entries", entries}});
        return kExitOk;
    }
    for (const ArchiveListing& row : rows)
        PrintOut(QStringList{QString::number(row.id), TimeText(row.timeUtc), row.serial,
                             row.operation, row.result, row.summary}
                     .join(QLatin1Char('\t')));
    return kExitOk;
}

QJsonArray MonitorsJson(const std::vector<MonitorReading>& readings) {
    QJsonArray rows;
    // An unmeasured voltage is passed to VoltageJson as 0.0.
    for (const MonitorReading& r : readings)
        rows.append(QJsonObject{{"userCode", r.userCode},
                                {"online", MonitorStateWord(r.state)},
                                {"workVoltage", VoltageJson(r.workVoltage.value_or(0.0))},
                                {"standbyVoltage", VoltageJson(r.standbyVoltage.value_or(0.0))}});
    return rows;
}

int Show(const Archive& archive, const HistoryArgs& a) {
    // A bad ID throws Failure before anything is printed.
    const ArchivedEntry stored = EntryOf(archive, a.values[0]);
    const OperationEntry& e = stored.entry;
    // The JSON path does not call RequireSnapshot. The entry's details can therefore be shown even
    // when its snapshot cannot be opened, with the reason in snapshotProblem.
    if (a.json) {
        PrintJson({{"id", stored.id},
                   {"time", TimeText(e.timeUtc)},
                   {"serial", e.station.serial},
                   {"model", e.station.model},
                   {"projectName", e.station.projectName},
                   {"deviceName", e.station.deviceName},
                   {"operator", e.operatorName},
                   {"host", e.host},
                   {"programVersion", e.programVersion},
                   {"operation", OperationWord(e.operation)},
                   {"result", ResultWord(e.result)},
                   {"summary", e.summary},
                   {"partWayReport", e.partWayReport},
                   {"snapshot", SnapshotKindWord(e.snapshotKind)},
                   {"snapshotProblem",
                    e.snapshotKind == SnapshotKind::None ? QString() : SnapshotProblem(e)},
                   {"monitors", MonitorsJson(e.monitors)}});
        return kExitOk;
    }
    // Checked before any bytes go out, so a refused snapshot is never written, neither to standard
    // output nor to the file.
    RequireSnapshot(stored);
    if (a.output.isEmpty()) {
        // Without -o, the raw snapshot bytes go to standard output.
        cliout::Bytes(e.snapshot);
        return kExitOk;
    }
    // The output path is checked before saving. Any problem is raised as a Failure and nothing is
    // written.
    if (const QString problem = OutputFileProblem(a.output); !problem.isEmpty())
        throw Failure(QString(), problem);
    QString error;
    if (!SaveFileSafely(a.output, e.snapshot, &error))
        throw Failure(QString(), QStringLiteral("cannot write %1: %2").arg(a.output, error));
    return kExitOk;
}

int Diff(const Archive& archive, const HistoryArgs& a) {
    // Both IDs are resolved first, so an unknown ID fails before any comparison is made.
    const SnapshotComparison comparison =
        CompareSnapshots(EntryOf(archive, a.values[0]), EntryOf(archive, a.values[1]));
    // Card files are printed in the cards-diff style; every other kind is printed in the
    // record-diff style.
    const QStringList lines = comparison.kind == SnapshotKind::CardFile
                                  ? CardComparisonLines(comparison.cards)
                                  : RecordDifferenceLines(comparison.records);
    if (a.json) {
        PrintJson({{"same", lines.isEmpty()}, {"lines", QJsonArray::fromStringList(lines)}});
    } else {
        for (const QString& line : lines)
            PrintOut(line);
    }
    // No lines means the two snapshots are the same: exit 0, and "same" is true in JSON. Any line
    // gives kExitDifferent, which is 3.
    return lines.isEmpty() ? kExitOk : kExitDifferent;
}

int Voltages(const Archive& archive, const HistoryArgs& a) {
    const QString& serial = a.values[0];
    const std::optional<int> userCode =
        a.values.size() > 1 ? std::optional<int>(a.values[1].toInt()) : std::nullopt;
    const std::vector<VoltagePoint> points = archive.Voltages(serial, userCode);
    if (a.json) {
        QJsonArray readings;
        for (const VoltagePoint& p : points)
            readings.append(
                QJsonObject{{"id", p.entryId},
                            {"time", TimeText(p.timeUtc)},
                            {"userCode", p.userCode},
                            {"online", MonitorStateWord(p.state)},
                            {"workVoltage", VoltageJson(p.workVoltage.value_or(0.0))},
                            {"standbyVoltage", VoltageJson(p.standbyVoltage.value_or(0.0))}});
        PrintJson({{"serial", serial}, {"readings", readings}});
        return kExitOk;
    }
    // Two decimals for a measured voltage, and an empty column for an unmeasured one, as the help
    // describes.
    const auto volts = [](const std::optional<double>& v) {
        return v ? QString::number(*v, 'f', 2) : QString();
    };
    for (const VoltagePoint& p : points)
        PrintOut(QStringList{TimeText(p.timeUtc), QString::number(p.userCode), volts(p.workVoltage),
                             volts(p.standbyVoltage)}
                     .join(QLatin1Char('\t')));
    return kExitOk;
}

}  // namespace

// The usage text. Its exit codes restate kExitOk, kExitFailure, the usage code and kExitDifferent.
QString HistoryCommandHelp() {
    return QStringLiteral(
        "Usage: kv450ctl history [--station SERIAL] [--json]\n"
        "       kv450ctl history show ID [-o FILE] [--json]\n"
        "       kv450ctl history diff ID1 ID2 [--json]\n"
        "       kv450ctl history voltages SERIAL [USERCODE] [--json]\n"
        "\n"
        "What the history archive recorded. Every upload, download, cards command, check and\n"
        "diagnose of kv450ctl and the window is an entry: the station's serial number and\n"
        "model, the time (UTC), the operator, the computer, the program's version, the\n"
        "operation and its result (succeeded, failed, partly-done), with what the station held\n"
        "(a device or card file) or the monitors' readings.\n"
        "\n"
        "  (no action)     the entries, oldest first, one a line: ID, time, serial number,\n"
        "                  operation, result, summary, separated by tabs\n"
        "  --station SERIAL  only the entries of this station\n"
        "  show ID         the entry's snapshot as a device file (.ddx) or card file (.acd), on\n"
        "                  standard output or into -o FILE; a snapshot the file reader refuses\n"
        "                  is not written, the reason is printed\n"
        "  diff ID1 ID2    the differences of two snapshots of a kind, as kv450ctl diff prints\n"
        "                  them (PART, KEY, VALUE1, VALUE2) or cards diff for two card lists\n"
        "  voltages SERIAL [USERCODE]  the voltages the diagnose entries of the station read:\n"
        "                  time, user code, working and standby voltage (empty: not measured)\n"
        "  --json          one JSON document: entries (id, time, serial, model, operation,\n"
        "                  result, summary, snapshot); show: the entry with operator, host,\n"
        "                  programVersion, partWayReport, snapshotProblem, monitors; diff:\n"
        "                  same, lines; voltages: serial, readings (id, time, userCode, online,\n"
        "                  workVoltage, standbyVoltage)\n"
        "  --archive LOCATION  the archive to read (default $KV450_ARCHIVE, else\n"
        "                  ~/.local/share/kv450config/archive.sqlite)\n"
        "\n"
        "Exit codes: 0 success (diff: the same); 1 failure (no such entry, no snapshot, a\n"
        "snapshot that cannot be opened, an archive that cannot be used); 2 usage error;\n"
        "3 diff found differences.\n");
}

int RunHistoryCommand(const QStringList& args) {
    HistoryArgs a;
    if (const auto done = ParseHistoryArgs(args, &a))
        return *done;
    // The archive is opened before dispatch. When it cannot be opened, the reason is already
    // printed and the command returns failure without running the action.
    const std::unique_ptr<Archive> archive = OpenArchive(a.bus);
    if (!archive)
        return kExitFailure;
    // Failures thrown by EntryOf, RequireSnapshot and Show are handled by RunReportingFailure.
    return RunReportingFailure([&] {
        if (a.action == QLatin1String("show"))
            return Show(*archive, a);
        if (a.action == QLatin1String("diff"))
            return Diff(*archive, a);
        if (a.action == QLatin1String("voltages"))
            return Voltages(*archive, a);
        // Parsing accepts only four actions, so anything that is not show, diff or voltages here
        // is list.
        return List(*archive, a);
    });
}
