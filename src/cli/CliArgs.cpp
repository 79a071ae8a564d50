/*
 * Reads and checks one command's line with QCommandLineParser, and holds the small output and file
 * helpers the commands share. ParseBusArgs adds the global options to the command's own, parses
 * the whole line, fills BusArgs, and then checks the port, archive and language options in that
 * order. It ends by starting the run's texts. The parser stays inside BusArgs, so a command can
 * still ask for its own options afterwards. UsageText rewords the parser's missing-value message,
 * and OutputFileProblem says before any work starts whether an output file can be written.
 */
#include "cli/CliArgs.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "archive/ArchiveLocation.h"
#include "cli/CliOutput.h"
#include "cli/CliTexts.h"
#include "lang/SafeSave.h"
#include "link/NetAddress.h"

namespace {

// The option names shared by GlobalOptions and by the isSet and value lookups in ParseBusArgs;
// changing one changes what the user must type.
const QString kPort = QStringLiteral("port");
const QString kCom = QStringLiteral("com");
const QString kSimulate = QStringLiteral("simulate");
const QString kLog = QStringLiteral("log");
const QString kLanguage = QStringLiteral("language");
const QString kHelp = QStringLiteral("help");
const QString kArchive = QStringLiteral("archive");
const QString kNoArchive = QStringLiteral("no-archive");

// QCommandLineParser's message, with a missing value named by what it should have been
// ("the file name FILE.ddx is missing after -o").
QString UsageText(const QString& parserError, const QList<QCommandLineOption>& options) {
    QString text = parserError;
    // The trailing period is dropped so the message can be embedded or extended as one clause.
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    static const QLatin1String kMissing("Missing value after '");
    // Only the parser's missing-value message is reworded; any other error passes through
    // unchanged.
    if (text.startsWith(kMissing) && text.endsWith(QLatin1Char('\''))) {
        // The option exactly as typed, between the prefix and the closing quote; for example
        // "Missing value after '--archive'" gives "--archive".
        const QString typed = text.mid(kMissing.size(), text.size() - kMissing.size() - 1);
        QString name = typed;
        // Dashes are stripped so the name can be matched against option names; "--archive" becomes
        // "archive". That matches kArchive, and the message becomes "the archive LOCATION is
        // missing after --archive".
        while (name.startsWith(QLatin1Char('-')))
            name.remove(0, 1);
        // When no option carries that name, the loop ends without a match and the plain parser
        // text is returned.
        for (const QCommandLineOption& option : options) {
            if (option.names().contains(name))
                return QStringLiteral("%1 is missing after %2").arg(option.valueName(), typed);
        }
    }
    return text;
}

}  // namespace

// A fresh list is built on each call. Options without a value name are flags, and help answers to
// both -h and --help.
QList<QCommandLineOption> GlobalOptions() {
    return {
        QCommandLineOption(kPort, QStringLiteral("the serial device or network port"),
                           QStringLiteral("PATH")),
        QCommandLineOption(kCom, QStringLiteral("COM port N (1 to 12)"), QStringLiteral("N")),
        QCommandLineOption(kSimulate, QStringLiteral("a simulated door station")),
        QCommandLineOption(kLog, QStringLiteral("the traffic log on standard error")),
        QCommandLineOption(kLanguage, QStringLiteral("the language of the texts"),
                           QStringLiteral("the language CODE")),
        QCommandLineOption(kArchive, QStringLiteral("the history archive"),
                           QStringLiteral("the archive LOCATION")),
        QCommandLineOption(kNoArchive, QStringLiteral("record nothing in the history")),
        QCommandLineOption({QStringLiteral("h"), kHelp}, QStringLiteral("this text")),
    };
}

// The parser comes from parsed->parser, which BusArgs creates by default, so the results stay
// readable through BusArgs after this returns.
bool ParseBusArgs(const QStringList& args, const QString& command,
                  const QList<QCommandLineOption>& own, BusArgs* parsed, QString* error) {
    QCommandLineParser& parser = *parsed->parser;
    // A single-dash word such as -port is read the same as --port.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QList<QCommandLineOption> options = GlobalOptions() + own;
    parser.addOptions(options);
    // parse() takes the program name as its first element, so a placeholder is put in front of
    // args. Options after positional words are still parsed, which lets them follow the command
    // word.
    if (!parser.parse(QStringList{QStringLiteral("kv450ctl")} + args)) {
        *error = UsageText(parser.errorText(), options);
        return false;
    }
    parsed->help = parser.isSet(kHelp);
    parsed->log = parser.isSet(kLog);
    // The command word is itself a positional argument here, because the whole line is parsed
    // again. Only its first occurrence is removed, so a later argument spelled the same is kept.
    parsed->rest = parser.positionalArguments();
    if (const qsizetype at = parsed->rest.indexOf(command); at >= 0)
        parsed->rest.removeAt(at);

    // Counts how many of --port, --com and --simulate were given; more than one is refused below.
    int portOptions = 0;
    if (parser.isSet(kPort)) {
        ++portOptions;
        parsed->port.path = parser.value(kPort);
        // value() returns the last value given, so a repeated --port is refused instead of
        // silently taking one of them. An empty path is refused as well.
        if (parsed->port.path.isEmpty() || parser.values(kPort).size() > 1) {
            *error = QStringLiteral("--port needs one device path");
            return false;
        }
        // A network address is read here, so that a malformed one ends the run at once.
        QString why;
        // Only a path that IsNetworkPortPath recognises is parsed here; a device path is not
        // checked until the bus opens it.
        if (IsNetworkPortPath(parsed->port.path) && !ParseNetAddress(parsed->port.path, &why)) {
            *error = QStringLiteral("--port %1").arg(why);
            return false;
        }
    }
    if (parser.isSet(kCom)) {
        ++portOptions;
        bool ok = false;
        const int com = parser.value(kCom).toInt(&ok);
        // A non-number fails toInt and leaves ok false, so "--com x" and "--com 13" both get the
        // same message.
        if (!ok || com < 1 || com > 12 || parser.values(kCom).size() > 1) {
            *error = QStringLiteral("--com needs a port number from 1 to 12");
            return false;
        }
        // comPort stays 0 when --com is absent, which CliBus reads as not chosen.
        parsed->port.comPort = com;
    }
    if (parser.isSet(kSimulate)) {
        ++portOptions;
        parsed->port.simulate = true;
    }
    if (portOptions > 1) {
        *error = QStringLiteral("give only one of --port, --com and --simulate");
        return false;
    }
    // noArchive is read before --archive so that the conflict between the two can be checked.
    parsed->noArchive = parser.isSet(kNoArchive);
    if (parser.isSet(kArchive)) {
        parsed->archive = parser.value(kArchive);
        QString why;
        // The checks run in this order: a repeated --archive first, then the clash with
        // --no-archive, and only then the location itself.
        if (parser.values(kArchive).size() > 1) {
            *error = QStringLiteral("give --archive only once");
            return false;
        }
        if (parsed->noArchive) {
            *error = QStringLiteral("give only one of --archive and --no-archive");
            return false;
        }
        if (!ParseArchiveLocation(parsed->archive, &why)) {
            *error = QStringLiteral("--archive: %1").arg(why);
            return false;
        }
    }
    if (parser.values(kLanguage).size() > 1) {
        *error = QStringLiteral("give --language only once");
        return false;
    }
    // The language value is empty when --language is absent. StartCliTexts decides the result and
    // fills *error itself.
    return StartCliTexts(parser.value(kLanguage), error);
}

void PrintOut(const QString& line) {
    cliout::Line(line);
}

void PrintErr(const QString& line) {
    // The line end is added here before the text goes to cliout::ErrorText.
    cliout::ErrorText(line + QLatin1Char('\n'));
}

void PrintError(const QString& message) {
    cliout::Error(message);
}

bool StdErrIsTerminal() {
    // isatty returns 1 only for a terminal; any other result, an error included, counts as not a
    // terminal.
    return isatty(STDERR_FILENO) == 1;
}

QString OutputFileProblem(const QString& fileName) {
    // SaveTargetOf classifies the name first. A refused target reports its own problem, and a
    // stream skips the folder checks.
    const SaveTarget target = SaveTargetOf(fileName);
    if (target.kind == SaveTarget::Kind::Refused)
        return QStringLiteral("cannot write %1: %2").arg(fileName, target.problem);
    if (target.kind == SaveTarget::Kind::Stream)
        return {};  // written into as it is: its folder need not be writable
    const QFileInfo file(fileName);
    // absolutePath resolves a relative name against the current folder, so "out.ddx" is checked in
    // the working folder.
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("cannot write %1: the folder %2 does not exist")
            .arg(fileName, QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isWritable())
        return QStringLiteral("cannot write %1: the folder %2 is not writable")
            .arg(fileName, QDir::toNativeSeparators(folder.filePath()));
    // A file that does not exist yet is accepted as long as its folder is writable.
    if (file.exists() && !file.isWritable())
        return QStringLiteral("cannot write %1: the file is read-only").arg(fileName);
    return {};
}

QString PortOptionsHelp() {
    // This text is kept in step with GlobalOptions by hand.
    return QStringLiteral(
        "Port (one of them, before or after the command):\n"
        "  --port PATH    the serial device of the RS-485 adapter, e.g. /dev/ttyUSB0, or a\n"
        "                 serial device server: tcp://HOST:PORT, rfc2217://HOST:PORT\n"
        "  --com N        COM port N (1 to 12), i.e. /dev/ttyUSB<N-1>\n"
        "  --simulate     a simulated door station started inside kv450ctl\n"
        "  (none of them) the port of the window's settings (Config.xml), else COM1\n"
        "Other options:\n"
        "  --log          write the bus traffic log (tick:   HEX bytes) to standard error at "
        "the end\n"
        "  --language CODE  the language of the texts, as the window's Language menu: ENU\n"
        "                 (default), FRA, DEU, ITA, PTG, ESP, TRK, SKY, RUS (JSON stays English)\n"
        "  --archive LOCATION  record the operation in this history archive: a file, or\n"
        "                 postgresql://USER@HOST:PORT/DATABASE (password from PGPASSWORD or\n"
        "                 ~/.pgpass); default $KV450_ARCHIVE, else\n"
        "                 ~/.local/share/kv450config/archive.sqlite\n"
        "  --no-archive   record nothing\n"
        "  --help         this text\n");
}

QString VersionLine() {
    // The version macro must expand to a string literal, since QStringLiteral takes only a
    // literal.
    return QStringLiteral("kv450ctl %1").arg(QStringLiteral(KV450_VERSION));
}
