#include "CliCommand.h"

#include "CliOutput.h"
#include "ReportCommand.h"
#include "ShowCommand.h"

#include "BusCommands.h"
#include "DiagCommands.h"

const std::vector<CliCommand>& CliCommands() {
    static const std::vector<CliCommand> commands = {
        {"info", "read the information and parameters of a door station", RunInfoCommand,
         InfoCommandHelp},
        {"upload", "read everything from a door station into a device file", RunUploadCommand,
         UploadCommandHelp},
        {"download", "write a device file to a door station", RunDownloadCommand,
         DownloadCommandHelp},
        {"cards", "manage the access cards of a door station", RunCardsCommand, CardsCommandHelp},
        {"check", "check which in-flat monitors answer", RunCheckCommand, CheckCommandHelp},
        {"diagnose", "read the in-flat monitors' voltages", RunDiagnoseCommand,
         DiagnoseCommandHelp},
        {"trace", "print the bus traffic the door station traces", RunTraceCommand,
         TraceCommandHelp},
        {"show", "print a device file (.ddx) or an access card file (.acd)", RunShowCommand,
         ShowCommandHelp},
        {"report", "write the configuration report of a device file as PDF", RunReportCommand,
         ReportCommandHelp},
    };
    return commands;
}

const CliCommand* FindCliCommand(const QString& name) {
    for (const CliCommand& command : CliCommands()) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

bool IsGlobalValueOption(const QString& arg) {
    return arg == QLatin1String("--port") || arg == QLatin1String("--com");
}

bool IsGlobalFlag(const QString& arg) {
    return arg == QLatin1String("--simulate") || arg == QLatin1String("--log") ||
           arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

QStringList CommandArguments(const QStringList& args, const QString& command, bool* help) {
    QStringList rest;
    bool commandSeen = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (IsGlobalValueOption(arg)) {
            ++i;
        } else if (IsGlobalFlag(arg)) {
            if (help && (arg == QLatin1String("--help") || arg == QLatin1String("-h")))
                *help = true;
        } else if (!commandSeen && arg == command) {
            commandSeen = true;
        } else {
            rest << arg;
        }
    }
    return rest;
}

QString GeneralHelp() {
    QString text = QStringLiteral(
        "Usage: kv450ctl [--port PATH | --com N | --simulate] [--log] COMMAND [ARGS]\n"
        "       kv450ctl COMMAND --help\n"
        "\n"
        "Commands:\n");
    for (const CliCommand& command : CliCommands())
        text += QStringLiteral("  %1  %2\n")
                    .arg(QLatin1String(command.name), -10)
                    .arg(QLatin1String(command.summary));
    text += QStringLiteral(
        "\n"
        "Options (before or after the command):\n"
        "  --port PATH    the serial device of the RS-485 adapter, e.g. /dev/ttyUSB0\n"
        "  --com N        COM port N (1 to 12), i.e. /dev/ttyUSB<N-1>\n"
        "  --simulate     a simulated door station started inside kv450ctl\n"
        "                 (none of them: the port of the window's settings, else COM1)\n"
        "  --log          write the bus traffic log to standard error at the end\n"
        "\n"
        "Exit codes: 0 success, 1 failure, 2 usage error.\n");
    return text;
}

int RunCli(const QStringList& args) {
    // The command word is the first argument that is neither a global option nor its value.
    QString word;
    bool help = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (IsGlobalValueOption(arg)) {
            ++i;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            help = true;
        } else if (!IsGlobalFlag(arg)) {
            word = arg;
            break;
        }
    }
    if (word.isEmpty()) {
        if (help) {
            cliout::Text(GeneralHelp());
            return kExitOk;
        }
        cliout::ErrorText(GeneralHelp());
        return kExitUsage;
    }
    if (word == QLatin1String("help")) {
        bool ignored = false;
        const QStringList rest = CommandArguments(args, word, &ignored);
        const CliCommand* command = rest.isEmpty() ? nullptr : FindCliCommand(rest.first());
        if (!rest.isEmpty() && !command) {
            cliout::Error(QStringLiteral("unknown command '%1'").arg(rest.first()));
            return kExitUsage;
        }
        cliout::Text(command ? command->help() : GeneralHelp());
        return kExitOk;
    }
    const CliCommand* command = FindCliCommand(word);
    if (!command) {
        cliout::Error(word.startsWith(QLatin1Char('-'))
                          ? QStringLiteral("unknown option '%1' (see kv450ctl --help)").arg(word)
                          : QStringLiteral("unknown command '%1' (see kv450ctl --help)").arg(word));
        return kExitUsage;
    }
    return command->run(args);
}
