// kv450ctl check / diagnose [FROM-TO]: Online Check (0x95) or Diagnose (0x97) of the in-flat
// monitors of a range of user codes, printed as the Debug page exports them.

#include <algorithm>

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include "cli/BusCommand.h"
#include "cli/CliJson.h"
#include "cli/CliRecording.h"
#include "cli/DiagCommands.h"
#include "cli/TerminalProgress.h"
#include "device/DeviceFile.h"
#include "device/DeviceRecord.h"
#include "device/FileIo.h"
#include "ops/BusLink.h"
#include "ops/DiagnosticOps.h"
#include "ops/OperationEntries.h"

namespace {

// Implements the check and diagnose commands through one path, RunCheck, where the
// MonitorCheckKind chooses the command word, the help text, the recorded operation kind and
// whether voltages appear. ParseCheckArgs takes the bus options, --json, --names and an optional
// user code range. An optional device file is then loaded for room numbers and names before the
// link is opened. RunMonitorCheck then walks the range, handing each row to a sink that stores it
// for the history entry and prints it as text. Any Error row makes the run exit 1.
constexpr int kDefaultFrom = 1;
constexpr int kDefaultTo = 8;

struct CheckArgs {
    BusArgs bus;
    int from = kDefaultFrom;
    int to = kDefaultTo;
    // Left empty when --names is not given; the device record then stays empty.
    QString namesFile;  // --names FILE.ddx
    bool json = false;
};

QString CommandWord(MonitorCheckKind kind) {
    return kind == MonitorCheckKind::OnlineCheck ? QStringLiteral("check")
                                                 : QStringLiteral("diagnose");
}

// "N-M" or "N", each 1..32, N not above M. False with a message otherwise.
bool ParseRange(const QString& text, int* from, int* to, QString* error) {
    // One or two digits, optionally followed by a dash and one or two more digits. For example,
    // "3-7" gives 3 and 7, and "5" gives 5 and 5. "9-2" is refused with the hint 2-9, while "40"
    // and "123" get the general message.
    static const QRegularExpression format(QStringLiteral("^(\\d{1,2})(?:-(\\d{1,2}))?$"));
    const QRegularExpressionMatch m = format.match(text);
    if (m.hasMatch()) {
        const int a = m.captured(1).toInt();
        // Without a second number the range is the single user code, so "5" means 5-5.
        const int b = m.hasCaptured(2) ? m.captured(2).toInt() : a;
        if (IsUserCode(a) && IsUserCode(b)) {
            if (a > b) {
                *error = QStringLiteral("\"%1\" starts above its end: give %2-%3")
                             .arg(text)
                             .arg(b)
                             .arg(a);
                return false;
            }
            *from = a;
            *to = b;
            return true;
        }
    }
    *error = QStringLiteral("\"%1\" is no range of user codes FROM-TO (1 to 32)").arg(text);
    return false;
}

// The state of a row as the JSON's word.
QString StateWord(MonitorState state) {
    switch (state) {
        case MonitorState::Online:
            return QStringLiteral("online");
        case MonitorState::Offline:
            return QStringLiteral("offline");
        case MonitorState::Error:
            // Error breaks out to the final return, which also answers for any value the switch
            // does not name.
            break;
    }
    return QStringLiteral("error");
}

// Parses the command's own arguments; the exit code when the run ends here.
std::optional<int> ParseCheckArgs(const QStringList& args, MonitorCheckKind kind, QString (*help)(),
                                  CheckArgs* parsed) {
    const QString command = CommandWord(kind);
    const QList<QCommandLineOption> own = {
        QCommandLineOption(QStringLiteral("json"), QStringLiteral("one JSON document")),
        QCommandLineOption(QStringLiteral("names"),
                           QStringLiteral("room numbers and names from a device file"),
                           QStringLiteral("the file name FILE.ddx")),
    };
    // A value from ParseBusCommand ends the run, for example after help or an unknown option.
    if (const auto done = ParseBusCommand(args, command, help, &parsed->bus, own, 1))
        return *done;
    parsed->json = parsed->bus.IsSet(QStringLiteral("json"));
    const QStringList names = parsed->bus.Values(QStringLiteral("names"));
    // A repeated --names is a usage error rather than a choice between the files.
    if (names.size() > 1)
        return UsageError(command, QStringLiteral("--names needs one FILE.ddx"));
    parsed->namesFile = names.value(0);
    QString error;
    // Without a positional range, the defaults 1-8 stay in place.
    if (!parsed->bus.rest.isEmpty() &&
        !ParseRange(parsed->bus.rest.first(), &parsed->from, &parsed->to, &error))
        return UsageError(command, error);
    return std::nullopt;
}

QJsonObject RowJson(MonitorCheckKind kind, const MonitorCheckRow& row) {
    QJsonObject o{{"userCode", row.userCode},
                  {"roomNo", row.roomNo},
                  {"name", row.name},
                  {"online", StateWord(row.online)}};
    if (kind == MonitorCheckKind::Diagnose) {
        // A voltage that was not read is passed to VoltageJson as 0.0.
        o.insert(QStringLiteral("workVoltage"), VoltageJson(row.workVoltage.value_or(0.0)));
        o.insert(QStringLiteral("standbyVoltage"), VoltageJson(row.standbyVoltage.value_or(0.0)));
    }
    return o;
}

int RunCheck(const QStringList& args, MonitorCheckKind kind, QString (*help)()) {
    CheckArgs parsed;
    if (const auto done = ParseCheckArgs(args, kind, help, &parsed))
        return *done;

    // The names first: a bad file ends the run before the bus is touched.
    DeviceRecord device;
    if (!parsed.namesFile.isEmpty()) {
        // A read or parse problem of the device file becomes the returned exit code; 0 means
        // device now holds the file's names.
        const int code = RunReadingFile(parsed.namesFile, [&] {
            LoadDeviceFileBytes(device, ReadFileBytes(parsed.namesFile), parsed.namesFile);
            return 0;
        });
        if (code != 0)
            return code;
    }

    // Every row reached is recorded, also those of a check a lost link ended.
    std::vector<MonitorCheckRow> checked;
    const RecordedRun recorded{
        .kind = kind == MonitorCheckKind::OnlineCheck ? OperationKind::OnlineCheck
                                                      : OperationKind::Diagnose,
        .describe =
            [&](OperationEntry& entry) {
                // checked is filled row by row through takeRow, so the entry gets the rows even
                // when the check stops part-way.
                AttachMonitorRows(entry, checked);
                if (entry.result == OperationResult::Succeeded)
                    entry.summary = MonitorCheckSummary(parsed.from, parsed.to, checked);
            },
        .somethingDone = [&] { return !checked.empty(); }};
    return RunOnLinkRecorded(parsed.bus, recorded, [&](BusLink& link) {
        // The switch lets RunMonitorCheck turn the link's SetDetectDev on and off.
        const DetectDevSwitch detectDev = [&link](bool on) { link.SetDetectDev(on); };
        const QString tab(QLatin1Char('\t'));
        // In text mode each row is printed as soon as it arrives; in JSON mode nothing is printed
        // until all rows are in.
        const MonitorRowSink takeRow = [&](const MonitorCheckRow& row) {
            checked.push_back(row);
            if (!parsed.json)
                PrintOut(MonitorCheckExportFields(kind, row).join(tab));
        };
        if (!parsed.json)
            PrintOut(MonitorCheckExportHeader(kind).join(tab));
        TerminalProgress progress;
        const std::vector<MonitorCheckRow> rows =
            RunMonitorCheck(link.Runner(), kind, parsed.from, parsed.to, NamesOfDevice(device),
                            progress, detectDev, takeRow);
        // The JSON is built from the rows RunMonitorCheck returned, not from checked.
        if (parsed.json) {
            QJsonArray list;
            for (const MonitorCheckRow& row : rows)
                list.append(RowJson(kind, row));
            PrintJson({{"command", CommandWord(kind)},
                       {"from", parsed.from},
                       {"to", parsed.to},
                       {"rows", list}});
        }
        // A user code without a valid answer is a failed exchange: every row is printed, but
        // the run does not end as a success (a script would take the check as answered).
        const auto errors = std::count_if(rows.begin(), rows.end(), [](const MonitorCheckRow& r) {
            return r.online == MonitorState::Error;
        });
        // For example, a range of 1-8 with two Error rows prints all eight rows (or the JSON
        // document), then "2 of 8 user codes gave no valid answer (Error)", and exits 1.
        if (errors > 0) {
            PrintError(QStringLiteral("%1 of %2 user codes gave no valid answer (Error)")
                           .arg(errors)
                           .arg(rows.size()));
            return 1;
        }
        return 0;
    });
}

QString CheckHelp(MonitorCheckKind kind) {
    const bool diagnose = kind == MonitorCheckKind::Diagnose;
    // The text is assembled in parts, and the diagnose parts add the voltage fields to both the
    // text and the JSON description.
    QString text = QStringLiteral(
                       "Usage: kv450ctl [--port PATH | --com N | --simulate] %1 [FROM-TO]\n"
                       "       [--names FILE.ddx] [--json] [--log]\n"
                       "\n")
                       .arg(CommandWord(kind));
    text += diagnose ? QStringLiteral(
                           "Asks the door station, one user code after the other, for the "
                           "online state and\n"
                           "the working and standby voltages of the in-flat monitor (command "
                           "0x97, 3 s each)\n")
                     : QStringLiteral(
                           "Asks the door station, one user code after the other, whether the "
                           "in-flat monitor\n"
                           "answers (command 0x95, 3 s each)\n");
    text += QStringLiteral(
        "and prints what the Debug page exports: a header line, then one line per user\n"
        "code, fields separated by tabs: User Code, Room No., Name, ");
    if (diagnose)
        text += QStringLiteral("Working Voltage,\nStandby Voltage (empty when not read), ");
    text += QStringLiteral(
        "Online (Online, Offline or Error:\n"
        "no valid answer), with the captions and words of the window (English, or the\n"
        "language of --language). A user code that fails is an Error line; the check goes\n"
        "on.\n"
        "\n"
        "  FROM-TO            user codes 1 to 32, FROM not above TO (default 1-8)\n"
        "  --names FILE.ddx   room numbers and names from this device file\n"
        "  --json             one JSON document instead of the text lines, never translated:\n"
        "                     command, from, to and rows, each row with userCode (a number),\n"
        "                     roomNo, name, ");
    if (diagnose)
        text += QStringLiteral(
            "workVoltage and standbyVoltage (volts, or null),\n                     ");
    text += QStringLiteral(
        "online (\"online\", \"offline\" or \"error\")\n"
        "\n");
    return text + PortOptionsHelp() +
           QStringLiteral(
               "\n"
               "Exit codes: 0 every user code answered (Online or Offline); 1 a user code "
               "without\n"
               "a valid answer (an Error line: every line is printed first, then the count on\n"
               "standard error), no door station, or an unreadable device file; 2 usage error\n"
               "(a range outside 1 to 32, or FROM above TO).\n");
}

}  // namespace

QString CheckCommandHelp() {
    return CheckHelp(MonitorCheckKind::OnlineCheck);
}

QString DiagnoseCommandHelp() {
    return CheckHelp(MonitorCheckKind::Diagnose);
}

int RunCheckCommand(const QStringList& args) {
    return RunCheck(args, MonitorCheckKind::OnlineCheck, CheckCommandHelp);
}

int RunDiagnoseCommand(const QStringList& args) {
    return RunCheck(args, MonitorCheckKind::Diagnose, DiagnoseCommandHelp);
}
