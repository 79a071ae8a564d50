// kv450ctl upload -o FILE.ddx: reads everything the door station holds into a device file.

#include "cli/BusCommand.h"
#include "cli/BusCommands.h"
#include "cli/CliRecording.h"
#include "cli/TerminalProgress.h"
#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "ops/OpFailure.h"
#include "ops/OperationEntries.h"
#include "ops/UploadOps.h"

QString UploadCommandHelp() {
    return QStringLiteral(
               "Usage: kv450ctl [--port PATH | --com N | --simulate] upload -o FILE.ddx [--log]\n"
               "\n"
               "Reads everything the linked KV450 door station holds about its configuration\n"
               "(information and parameters, access summary, project and block name, panel\n"
               "configuration and call-button map, name list) and saves it as a device file.\n"
               "Progress is shown on standard error when it is a terminal. On failure the\n"
               "message is printed with the step that failed, and nothing is saved. The file's\n"
               "folder is checked before the station is asked for anything.\n"
               "\n"
               "  -o, --output FILE   the device file to write (replaced when it exists)\n"
               "\n") +
           PortOptionsHelp() +
           QStringLiteral("\nExit codes: 0 success, 1 failure, 2 usage error.\n");
}

int RunUploadCommand(const QStringList& args) {
    const QString command = QStringLiteral("upload");
    BusArgs parsed;
    const QCommandLineOption outputOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("the device file to write"),
                                          QStringLiteral("the file name FILE.ddx"));
    if (const auto done =
            ParseBusCommand(args, command, UploadCommandHelp, &parsed, {outputOption}, 0))
        return *done;
    // The option is asked for by its short name "o"; the long --output names the same option.
    const QStringList outputs = parsed.Values(QStringLiteral("o"));
    if (outputs.isEmpty())
        return UsageError(command, QStringLiteral("upload needs -o FILE.ddx"));
    if (outputs.size() > 1)
        return UsageError(command, QStringLiteral("give -o only once"));
    const QString output = outputs.first();
    // The file's folder is checked before the station is asked for anything.
    if (const QString problem = OutputFileProblem(output); !problem.isEmpty()) {
        PrintError(problem);
        return 1;
    }

    DeviceRecord device;
    RecordedRun recorded;
    recorded.kind = OperationKind::Upload;
    // device is captured by reference, so the entry gets whatever the record holds when describe
    // runs, which is only part of it after a failure. The summary is set only on success.
    recorded.describe = [&](OperationEntry& entry) {
        entry.station = IdentityOf(device);
        AttachDeviceSnapshot(entry, device);
        if (entry.result == OperationResult::Succeeded)
            entry.summary = QStringLiteral("read into %1").arg(output);
    };
    return RunOnBusRecorded(parsed, recorded, [&](const CommandRunner& run) {
        {
            // The inner scope ends the progress before the save and the success message: the
            // destructor calls Done, which clears the progress line from the terminal.
            TerminalProgress progress;
            try {
                UploadAll(run, device, progress);
            } catch (const Failure& failure) {
                // Which step failed, as the window's progress label says it.
                const QString step = QStringLiteral(" (") + progress.LastStep() + QLatin1Char(')');
                throw OpFailure(failure.LanguageKey(),
                                failure.Details() + FailureDetail(step, step));
            }
        }
        // The file is saved only after UploadAll returned normally, so a failed read leaves any
        // existing file as it was.
        device.SaveToFile(output);
        PrintOut(Lang("APP_UploadSucc"));
        return 0;
    });
}
