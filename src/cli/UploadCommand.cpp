// kv450ctl upload -o FILE.ddx: reads everything the door station holds into a device file.

#include "BusCommand.h"
#include "BusCommands.h"
#include "Device.h"
#include "LanguageTexts.h"
#include "TerminalProgress.h"
#include "UploadOps.h"

QString UploadCommandHelp() {
    return QStringLiteral(
               "Usage: kv450ctl [--port PATH | --com N | --simulate] upload -o FILE.ddx [--log]\n"
               "\n"
               "Reads everything the linked KV450 door station holds about its configuration\n"
               "(information and parameters, access summary, project and block name, panel\n"
               "configuration and call-button map, name list) and saves it as a device file.\n"
               "Progress is shown on standard error when it is a terminal. On failure the\n"
               "message of the failing step is printed and nothing is saved.\n"
               "\n"
               "  -o, --output FILE   the device file to write (replaced when it exists)\n"
               "\n") +
           PortOptionsHelp() +
           QStringLiteral("\nExit codes: 0 success, 1 failure, 2 usage error.\n");
}

int RunUploadCommand(const QStringList& args) {
    const QString command = QStringLiteral("upload");
    BusArgs parsed;
    if (const auto done = ParseBusCommand(args, command, UploadCommandHelp, &parsed))
        return *done;
    QString output;
    for (qsizetype i = 0; i < parsed.rest.size(); ++i) {
        const QString& arg = parsed.rest.at(i);
        if ((arg == QLatin1String("-o") || arg == QLatin1String("--output")) &&
            i + 1 < parsed.rest.size() && output.isEmpty()) {
            output = parsed.rest.at(++i);
        } else {
            return UsageError(command, QStringLiteral("unexpected argument \"%1\"").arg(arg));
        }
    }
    if (output.isEmpty())
        return UsageError(command, QStringLiteral("upload needs -o FILE.ddx"));

    return RunOnBus(parsed, [&](const CommandRunner& run) {
        TDevice_KV450 device;
        {
            TerminalProgress progress;
            UploadAll(run, device, progress);
        }
        device.SaveToFile(output);
        PrintOut(Lang("APP_UploadSucc"));
        return 0;
    });
}
