/*
 * Dispatches the command line. A first parse reads only the global options and --version, up to
 * the command word. RunCli handles --version, help and unknown words, then hands the full argument
 * list to the chosen command, which parses it again with its own options. A single table drives
 * both the command lookup and the general help. Anything a command throws becomes one error
 * message and exit code 1.
 */
#include "cli/CliCommand.h"

#include <QCommandLineParser>

#include <exception>

#include "cli/BusCommands.h"
#include "cli/CliArgs.h"
#include "cli/CliOutput.h"
#include "cli/CompareCommands.h"
#include "cli/DiagCommands.h"
#include "cli/FleetCommand.h"
#include "cli/HistoryCommand.h"
#include "cli/ReportCommand.h"
#include "cli/ShowCommand.h"
#include "ops/Outcome.h"

const std::vector<CliCommand>& CliCommands() {
    // Built once, on the first call. Each entry holds a name, a summary, a run function and a help
    // function, and the order here is the order of the help listing.
    static const std::vector<CliCommand> commands = {
        {"info", "read the information and parameters of a door station", RunInfoCommand,
         InfoCommandHelp},
        {"upload", "read everything from a door station into a device file", RunUploadCommand,
         UploadCommandHelp},
        {"download", "write a device file to a door station", RunDownloadCommand,
         DownloadCommandHelp},
        {"diff", "compare a device file with what a door station holds", RunDiffCommand,
         DiffCommandHelp},
        {"apply", "write only what differs from a device file, then verify", RunApplyCommand,
         ApplyCommandHelp},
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
        {"history", "list, show and compare what the history archive recorded", RunHistoryCommand,
         HistoryCommandHelp},
        {"fleet", "run status, backup, check or drift on every station of a sites file",
         RunFleetCommand, FleetCommandHelp},
    };
    return commands;
}

const CliCommand* FindCliCommand(const QString& name) {
    // A linear, case-sensitive exact match; returns nullptr when no command has that name.
    for (const CliCommand& command : CliCommands()) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

QString GeneralHelp() {
    QString text = QStringLiteral(
        "Usage: kv450ctl [--port PATH | --com N | --simulate] [--log] [--language CODE]\n"
        "                COMMAND [ARGS]\n"
        "       kv450ctl COMMAND --help\n"
        "\n"
        "Commands:\n");
    for (const CliCommand& command : CliCommands())
        text += QStringLiteral("  %1  %2\n")
                    .arg(QLatin1String(command.name), -10)
                    .arg(QLatin1String(command.summary));
    // This option listing is kept in step with GlobalOptions by hand.
    text += QStringLiteral(
        "\n"
        "Options (before or after the command):\n"
        "  --port PATH    the serial device of the RS-485 adapter, e.g. /dev/ttyUSB0\n"
        "  --com N        COM port N (1 to 12), i.e. /dev/ttyUSB<N-1>\n"
        "  --simulate     a simulated door station started inside kv450ctl\n"
        "                 (none of them: the port of the window's settings, else COM1)\n"
        "  --log          write the bus traffic log to standard error at the end\n"
        "  --language CODE  print the window's texts in this language: ENU (default), FRA,\n"
        "                 DEU, ITA, PTG, ESP, TRK, SKY, RUS; --json output stays English\n"
        "  --archive LOCATION  the history archive the bus commands record into: a file or\n"
        "                 postgresql://USER@HOST:PORT/DATABASE (default $KV450_ARCHIVE, else\n"
        "                 ~/.local/share/kv450config/archive.sqlite)\n"
        "  --no-archive   record nothing in the history\n"
        "  --version      print the version and exit\n"
        "\n"
        "Exit codes: 0 success; 1 failure (the door station did not answer or refused, a\n"
        "file cannot be read, is refused or cannot be written; check and diagnose also when\n"
        "a user code gave no valid answer); 2 usage error (an unknown option or language, a\n"
        "malformed network address, a card number or range the command cannot take); 3 diff\n"
        "and cards diff found differences, fleet drift found stations that differ.\n");
    return text;
}

namespace {

// The line up to the command word: the global options and --version; the command word is the
// first positional argument, and what follows it belongs to the command, which parses the
// whole line again with its own options.
struct LeadingWords {
    QCommandLineParser parser;
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("the version")};
    bool ok = false;

    explicit LeadingWords(const QStringList& args) {
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        // Everything after the first positional word counts as positional, so a command's own
        // options cause no error here.
        parser.setOptionsAfterPositionalArgumentsMode(
            QCommandLineParser::ParseAsPositionalArguments);
        parser.addOptions(GlobalOptions());
        parser.addOption(version);
        // ok is false for an unknown option or a missing value before the command word.
        ok = parser.parse(QStringList{QStringLiteral("kv450ctl")} + args);
    }
};

}  // namespace

QString CommandWord(const QStringList& args) {
    const LeadingWords words(args);
    // Empty when the parse fails or there is no command word.
    return words.ok ? words.parser.positionalArguments().value(0) : QString();
}

int RunCli(const QStringList& args) {
    LeadingWords words(args);
    QCommandLineParser& parser = words.parser;
    const QCommandLineOption& version = words.version;
    // A parse error ends the run with the usage exit code and a pointer to the help.
    if (!words.ok) {
        QString text = parser.errorText();
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        cliout::Error(text + QStringLiteral(" (see kv450ctl --help)"));
        return kExitUsage;
    }
    // --version is checked before help and before any command word.
    if (parser.isSet(version)) {
        cliout::Line(VersionLine());
        return kExitOk;
    }
    const QStringList positional = parser.positionalArguments();
    const QString word = positional.value(0);
    const bool help = parser.isSet(QStringLiteral("help"));
    // With no command word, --help prints the general help to standard output and succeeds.
    // Without --help the same text goes to standard error as a usage error.
    if (word.isEmpty()) {
        if (help) {
            cliout::Text(GeneralHelp());
            return kExitOk;
        }
        cliout::ErrorText(GeneralHelp());
        return kExitUsage;
    }
    // "help" alone prints the general help; "help TOPIC" prints that command's help, and an
    // unknown topic is a usage error.
    if (word == QLatin1String("help")) {
        const QString topic = positional.value(1);
        const CliCommand* command = topic.isEmpty() ? nullptr : FindCliCommand(topic);
        if (!topic.isEmpty() && !command) {
            cliout::Error(QStringLiteral("unknown command '%1'").arg(topic));
            return kExitUsage;
        }
        cliout::Text(command ? command->help() : GeneralHelp());
        return kExitOk;
    }
    const CliCommand* command = FindCliCommand(word);
    if (!command) {
        cliout::Error(QStringLiteral("unknown command '%1' (see kv450ctl --help)").arg(word));
        return kExitUsage;
    }
    // The whole argument list is passed on, not just the words after the command, since the
    // command parses everything again.
    return RunCatchingEverything([&] { return command->run(args); });
}

int RunCatchingEverything(const std::function<int()>& run) {
    // Whatever a command lets escape is still one failure message and exit code 1, never an
    // abort: a command that wrote something reports how far it got in its own failure first.
    try {
        return run();
    } catch (...) {
        cliout::Error(OutcomeOf(std::current_exception()).message.shown);
    }
    return kExitFailure;
}
