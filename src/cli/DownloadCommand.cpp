// kv450ctl download FILE.ddx [--params] [--tags] [--map] [--names] [--update-all]:
// writes a device file to the door station, piece by piece as the window does.

#include <QFileInfo>

#include "BusCommand.h"
#include "BusCommands.h"
#include "ButtonCheck.h"
#include "Device.h"
#include "DownloadOps.h"
#include "LanguageTexts.h"
#include "TerminalProgress.h"

namespace {

struct DownloadChoice {
    QString file;
    bool params = false;
    bool tags = false;
    bool map = false;
    bool names = false;
    bool updateAll = false;
};

bool ParseChoice(const QStringList& rest, DownloadChoice* choice, QString* error) {
    for (const QString& arg : rest) {
        if (arg == QLatin1String("--params")) {
            choice->params = true;
        } else if (arg == QLatin1String("--tags")) {
            choice->tags = true;
        } else if (arg == QLatin1String("--map")) {
            choice->map = true;
        } else if (arg == QLatin1String("--names")) {
            choice->names = true;
        } else if (arg == QLatin1String("--update-all")) {
            choice->updateAll = true;
        } else if (!arg.startsWith(QLatin1Char('-')) && choice->file.isEmpty()) {
            choice->file = arg;
        } else {
            *error = QStringLiteral("unexpected argument \"%1\"").arg(arg);
            return false;
        }
    }
    if (choice->file.isEmpty()) {
        *error = QStringLiteral("download needs a device file");
        return false;
    }
    if (!choice->params && !choice->tags && !choice->map && !choice->names)
        choice->params = choice->tags = choice->map = choice->names = true;
    return true;
}

}  // namespace

QString DownloadCommandHelp() {
    return QStringLiteral(
               "Usage: kv450ctl [--port PATH | --com N | --simulate] download FILE.ddx\n"
               "                [--params] [--tags] [--map] [--names] [--update-all] [--log]\n"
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
               "On failure the message of the failing step is printed; nothing after it is sent.\n"
               "\n") +
           PortOptionsHelp() +
           QStringLiteral("\nExit codes: 0 success, 1 failure, 2 usage error.\n");
}

int RunDownloadCommand(const QStringList& args) {
    const QString command = QStringLiteral("download");
    BusArgs parsed;
    if (const auto done = ParseBusCommand(args, command, DownloadCommandHelp, &parsed))
        return *done;
    DownloadChoice choice;
    QString error;
    if (!ParseChoice(parsed.rest, &choice, &error))
        return UsageError(command, error);

    // The file and the checks come first: a file that fails them sends nothing.
    TDevice_KV450 device;
    if (!QFileInfo(choice.file).isFile()) {
        PrintError(QStringLiteral("no such file: %1").arg(choice.file));
        return 1;
    }
    const int loaded = RunReportingFailure([&] {
        device.LoadFromFile(choice.file);
        if (choice.map || choice.names)
            CheckButtonPositions(device);
        return 0;
    });
    if (loaded != 0)
        return loaded;

    return RunOnBus(parsed, [&](const CommandRunner& run) {
        if (choice.params)
            DownloadParameters(run, device);
        if (choice.tags)
            DownloadTags(run, device);
        if (choice.map)
            DownloadButtonMap(run, device);
        if (choice.names) {
            TerminalProgress progress;
            DownloadNameListAndUpdate(run, device, progress,
                                      [&](const QString&) { return choice.updateAll; });
        }
        PrintOut(Lang("APP_DownloadSucc"));
        return 0;
    });
}

QString BusCommandsOverview() {
    return QStringLiteral(
        "  info                  print the door station's information and parameters\n"
        "  upload -o FILE.ddx    read the door station's configuration into a device file\n"
        "  download FILE.ddx [--params] [--tags] [--map] [--names] [--update-all]\n"
        "                        write a device file (or the named parts) to the door station\n");
}
