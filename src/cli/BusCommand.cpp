/*
 * Parses the command line shared by every bus command and runs a command body on the station link.
 * RunOnBus wraps RunOnLink, which opens the link and runs the body inside RunReportingFailure, so
 * exceptions become one error line and exit 1. It then copies the traffic log to standard error
 * when --log is set. RunReadingFile adds the file name to a Failure's text.
 */
#include "cli/BusCommand.h"

#include "cli/CliCommand.h"
#include "cli/CliOutput.h"
#include "cli/CliPort.h"
#include "ops/BusLink.h"

#include "lang/Failure.h"

std::optional<int> ParseBusCommand(const QStringList& args, const QString& command,
                                   QString (*help)(), BusArgs* parsed,
                                   const QList<QCommandLineOption>& own, int maxPositional) {
    QString error;
    if (!ParseBusArgs(args, command, own, parsed, &error))
        return UsageError(command, error);
    if (parsed->help) {
        cliout::Text(help());
        return 0;
    }
    // The first surplus argument is named. For example, with a maximum of 1, "diff a.ddx b"
    // reports "b".
    if (maxPositional >= 0 && parsed->rest.size() > maxPositional)
        return UsageError(
            command,
            QStringLiteral("unexpected argument \"%1\"").arg(parsed->rest.at(maxPositional)));
    return std::nullopt;
}

int UsageError(const QString& command, const QString& message) {
    PrintError(message + QStringLiteral(" (see kv450ctl ") + command + QStringLiteral(" --help)"));
    return 2;
}

int RunReportingFailure(const std::function<int()>& step) {
    return RunCatchingEverything(step);
}

int RunReadingFile(const QString& fileName, const std::function<int()>& step) {
    return RunReportingFailure([&] {
        try {
            return step();
        } catch (const Failure& failure) {
            PrintError(FileFailureText(fileName, failure));
        }
        return 1;
    });
}

QString FileFailureText(const QString& fileName, const Failure& failure) {
    const QString text = failure.Text();
    // The name is prefixed only when the text lacks it, so it never appears twice.
    return text.contains(fileName) ? text : fileName + QStringLiteral(": ") + text;
}

int RunOnLink(const BusArgs& parsed, const std::function<int(BusLink&)>& body) {
    BusLink link;
    QString error;
    // A link that cannot be opened leaves the code at 1.
    int code = 1;
    if (!OpenCliLink(link, parsed.port, &error))
        PrintError(error);
    else
        code = RunReportingFailure([&] { return body(link); });
    // The log is printed even when opening failed or the body threw.
    if (parsed.log) {
        for (const QString& line : link.TakeLogLines())
            PrintErr(line);
    }
    return code;
}

int RunOnBus(const BusArgs& parsed, const std::function<int(const CommandRunner&)>& body) {
    return RunOnLink(parsed, [&](BusLink& link) { return body(link.Runner()); });
}
