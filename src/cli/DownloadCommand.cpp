// kv450ctl download FILE.ddx [--params] [--tags] [--map] [--names] [--update-all] [--mend]:
// writes a device file to the door station, piece by piece as the window does.

#include <QFileInfo>

#include "cli/BusCommand.h"
#include "cli/BusCommands.h"
#include "cli/CliRecording.h"
#include "cli/TerminalProgress.h"
#include "device/DeviceRecord.h"
#include "lang/Failure.h"
#include "lang/LanguageTexts.h"
#include "ops/ButtonCheck.h"
#include "ops/DownloadOps.h"
#include "ops/OperationEntries.h"
#include "ops/RecordChecks.h"

namespace {

// The parts of a device file to send. When no part is named, TakeChoice sets all four.
struct DownloadChoice {
    QString file;
    bool params = false;
    bool tags = false;
    bool map = false;
    bool names = false;
    bool updateAll = false;
    bool mend = false;
};

// Built once on first use and kept for the process, so the returned reference stays valid.
const QList<QCommandLineOption>& DownloadOptions() {
    static const QList<QCommandLineOption> options = {
        QCommandLineOption(QStringLiteral("params"), QStringLiteral("the parameters")),
        QCommandLineOption(QStringLiteral("tags"), QStringLiteral("project and block name")),
        QCommandLineOption(QStringLiteral("map"), QStringLiteral("the call-button map")),
        QCommandLineOption(QStringLiteral("names"), QStringLiteral("the name list")),
        QCommandLineOption(QStringLiteral("update-all"), QStringLiteral("update all devices")),
        QCommandLineOption(QStringLiteral("mend"),
                           QStringLiteral("send texts as the door station can store them")),
    };
    return options;
}

// Only the first positional argument is used as the file. "download a.ddx --map" sends only the
// map, while "download a.ddx" sends all four parts.
bool TakeChoice(const BusArgs& parsed, DownloadChoice* choice, QString* error) {
    if (parsed.rest.isEmpty()) {
        *error = QStringLiteral("download needs a device file");
        return false;
    }
    choice->file = parsed.rest.first();
    choice->params = parsed.IsSet(QStringLiteral("params"));
    choice->tags = parsed.IsSet(QStringLiteral("tags"));
    choice->map = parsed.IsSet(QStringLiteral("map"));
    choice->names = parsed.IsSet(QStringLiteral("names"));
    choice->updateAll = parsed.IsSet(QStringLiteral("update-all"));
    choice->mend = parsed.IsSet(QStringLiteral("mend"));
    if (!choice->params && !choice->tags && !choice->map && !choice->names)
        choice->params = choice->tags = choice->map = choice->names = true;
    return true;
}

// Notes on standard error for the name-list entries the download leaves out.
void NoteSkippedEntries(const DeviceRecord& device) {
    for (const SkippedNameEntry& entry : SkippedNameListEntries(device))
        PrintError(QStringLiteral("note: name-list entry of user code %1 not sent: %2")
                       .arg(entry.address)
                       .arg(entry.reason));
}

// Each line of a multi-line message as one error line.
void PrintErrorLines(const QString& text) {
    // Error folds newlines into spaces, so each line of a multi-line message is printed as its own
    // error line.
    for (const QString& line : text.split(QLatin1Char('\n')))
        PrintError(line);
}

// The texts the chosen parts would send and the station would not store as they are: refused
// (nothing is sent), or with --mend changed as the window changes them on Open, saying so.
// Returns the exit code when the run ends here.
std::optional<int> SettleStationTexts(DeviceRecord& device, const DownloadChoice& choice) {
    // Only the tags and the name list are checked, because only they carry station texts. With
    // --params or --map alone this returns at once.
    TextMends problems;
    const TextMends all = StationTextProblems(device);
    if (choice.tags) {
        const TextMends tags = TextMendsOf(all, TextPart::Tags);
        problems.insert(problems.end(), tags.begin(), tags.end());
    }
    if (choice.names) {
        const TextMends names = TextMendsOf(all, TextPart::NameList);
        problems.insert(problems.end(), names.begin(), names.end());
    }
    if (problems.empty())
        return std::nullopt;
    if (!choice.mend) {
        PrintErrorLines(choice.file + QStringLiteral(": ") + StationTextMessage(problems));
        PrintError(QStringLiteral(
            "nothing was sent: correct the file, or give --mend to send the texts as shown"));
        return 1;
    }
    // Changes the texts in the loaded record before anything is sent, so later steps send the
    // mended texts.
    MendRecordTexts(device);
    PrintErrorLines(QStringLiteral("note: ") + TextMendMessage(problems));
    return std::nullopt;
}

}  // namespace

QString DownloadCommandHelp() {
    return QStringLiteral(
               "Usage: kv450ctl [--port PATH | --com N | --simulate] download FILE.ddx\n"
               "                [--params] [--tags] [--map] [--names] [--update-all] [--mend]\n"
               "                [--log]\n"
               "\n"
               "Loads a device file and writes what is asked to the linked KV450 door station,\n"
               "in this order (all four when none is named):\n"
               "  --params       the timing and behaviour parameters (command 0x30)\n"
               "  --tags         project name and block name (0x33)\n"
               "  --map          panel configuration and call-button positions (0x33)\n"
               "  --names        clears the station's name list (0x35) and writes every entry\n"
               "                 that has both a room number and a name (0x33)\n"
               "  --update-all   after the name list, tell the station to pass it on to all\n"
               "                 in-flat devices (0x38); without it the question is answered no\n"
               "Before --map and --names the call-button assignment is checked (panels with\n"
               "buttons, no button used twice); a file that fails the check sends nothing.\n"
               "Parameters outside the ranges the window offers are refused before they are sent.\n"
               "Texts the station would not store as they are refused before anything is sent,\n"
               "each named with what it would have to become: a project or block name longer\n"
               "than 20 bytes in the bus code page, a name-list entry \"[room]name\" longer than\n"
               "20 bytes, \"[\" or \"]\" in a room number, characters outside the code page.\n"
               "  --mend         change such texts as the window does when it opens the file\n"
               "                 (cut to length, \"[\" and \"]\" to \"(\" and \")\", others to "
               "\"?\"),\n"
               "                 say so on standard error, and send them changed\n"
               "On failure the message of the failing step is printed; nothing after it is sent.\n"
               "It goes on to say which parts were written, which one is not confirmed (the\n"
               "station may or may not have taken it) and which were not written: download\n"
               "again before the station is used.\n"
               "\n") +
           PortOptionsHelp() +
           QStringLiteral(
               "\nExit codes: 0 success; 1 failure (the file cannot be read or is refused, or the\n"
               "station did not take a part: nothing is sent after it); 2 usage error.\n");
}

// Checks run in order (usage, file, button map, texts), all before the port is opened, so a
// refused file sends nothing.
int RunDownloadCommand(const QStringList& args) {
    const QString command = QStringLiteral("download");
    BusArgs parsed;
    if (const auto done =
            ParseBusCommand(args, command, DownloadCommandHelp, &parsed, DownloadOptions(), 1))
        return *done;
    DownloadChoice choice;
    QString error;
    if (!TakeChoice(parsed, &choice, &error))
        return UsageError(command, error);

    // The file and the checks come first: a file that fails them sends nothing.
    DeviceRecord device;
    // A missing file is reported as such and not loaded as an empty configuration.
    if (!QFileInfo(choice.file).isFile()) {
        PrintError(QStringLiteral("no such file: %1").arg(choice.file));
        return 1;
    }
    try {
        device.LoadFromFile(choice.file);
    } catch (const Failure& failure) {
        PrintError(FileFailureText(choice.file, failure));
        return 1;
    }
    // The button check runs only when the map or the name list is sent. A Failure it throws
    // becomes a printed message and this exit code.
    const int checked = RunReportingFailure([&] {
        if (choice.map || choice.names)
            CheckButtonPositions(device);
        return 0;
    });
    if (checked != 0)
        return checked;
    if (const auto stop = SettleStationTexts(device, choice))
        return *stop;
    // Skipped entries are reported before the bus is opened.
    if (choice.names)
        NoteSkippedEntries(device);

    // One ledger for the whole run: a failure says what the station holds now.
    DownloadLedger ledger(DownloadPlan(
        device,
        {.params = choice.params, .tags = choice.tags, .map = choice.map, .names = choice.names}));
    const RecordedRun recorded{
        .kind = OperationKind::Download,
        .describe =
            [&](OperationEntry& entry) {
                // What the tool knows the station holds now: the file's record (its parts that
                // were written). The station itself is asked for its serial number.
                AttachDeviceSnapshot(entry, device);
                // The summary names the written parts only when every step succeeded.
                if (entry.result == OperationResult::Succeeded)
                    entry.summary =
                        QStringLiteral("%1 written: %2")
                            .arg(choice.file, DownloadPartsText(ledger.Written(), EnglishLang));
            },
        .somethingDone = [&] { return !ledger.Written().empty(); }};
    return RunOnBusRecorded(parsed, recorded, [&](const CommandRunner& run) {
        // Parts go in the order params, tags, map, names. A step that throws stops all later ones,
        // and the ledger keeps the ones already written.
        if (choice.params)
            DownloadParameters(run, device, ledger);
        if (choice.tags)
            DownloadTags(run, device, ledger);
        if (choice.map)
            DownloadButtonMap(run, device, ledger);
        if (choice.names) {
            TerminalProgress progress;
            DownloadNameListAndUpdate(
                run, device, progress, [&](const QString&) { return choice.updateAll; }, ledger);
        }
        // Reached only when every chosen step returned without throwing.
        PrintOut(Lang("APP_DownloadSucc"));
        return 0;
    });
}

// The lines of the general help for info, upload and download, aligned to the same column.
QString BusCommandsOverview() {
    return QStringLiteral(
        "  info                  print the door station's information and parameters\n"
        "  upload -o FILE.ddx    read the door station's configuration into a device file\n"
        "  download FILE.ddx [--params] [--tags] [--map] [--names] [--update-all] [--mend]\n"
        "                        write a device file (or the named parts) to the door station\n");
}
