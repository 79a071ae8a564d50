// kv450ctl upload -o FILE.ddx: reads everything the door station holds into a device file.

#include "BusCommands.h"
#include "CliArgs.h"
#include "Device.h"
#include "DeviceFileError.h"
#include "LanguageTexts.h"
#include "OpFailure.h"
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
    BusArgs parsed;
    QString error;
    if (!ParseBusArgs(args, QStringLiteral("upload"), &parsed, &error)) {
        PrintError(error + QStringLiteral(" (see kv450ctl upload --help)"));
        return 2;
    }
    if (parsed.help) {
        PrintOut(UploadCommandHelp());
        return 0;
    }
    QString output;
    for (qsizetype i = 0; i < parsed.rest.size(); ++i) {
        const QString& arg = parsed.rest.at(i);
        if ((arg == QLatin1String("-o") || arg == QLatin1String("--output")) &&
            i + 1 < parsed.rest.size() && output.isEmpty()) {
            output = parsed.rest.at(++i);
        } else {
            PrintError(
                QStringLiteral("unexpected argument \"%1\" (see kv450ctl upload --help)").arg(arg));
            return 2;
        }
    }
    if (output.isEmpty()) {
        PrintError(QStringLiteral("upload needs -o FILE.ddx (see kv450ctl upload --help)"));
        return 2;
    }

    CliBus bus;
    int code = 0;
    if (!bus.Connect(parsed.port, &error)) {
        PrintError(error);
        code = 1;
    } else {
        TDevice_KV450 device;
        try {
            {
                TerminalProgress progress;
                UploadAll(bus.Runner(), device, progress);
            }
            device.SaveToFile(output);
            PrintOut(Lang("APP_UploadSucc"));
        } catch (const OpFailure& failure) {
            PrintError(failure.Text());
            code = 1;
        } catch (const DeviceFileError& fileError) {
            PrintError(fileError.Text(fileError.LanguageKey().isEmpty()
                                          ? QString()
                                          : Lang(fileError.LanguageKey().toLatin1().constData())));
            code = 1;
        }
    }
    if (parsed.log) {
        for (const QString& line : bus.TakeLogLines())
            PrintErr(line);
    }
    return code;
}
