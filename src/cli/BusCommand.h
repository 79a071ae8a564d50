#pragma once
// The run of one bus command of kv450ctl: its options, usage errors, and the exchange with the
// door station inside the error handling and the --log output every such command shares.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "cli/CliArgs.h"
#include "ops/CommandRunner.h"

class BusLink;
class Failure;

// Parses the options every command knows and the command's own (see ParseBusArgs) into
// *parsed. Returns the exit code when the run ends here: 2 after a bad option (reported as by
// UsageError), 0 after printing `help()` for --help; nothing when the command goes on. With
// `maxPositional` >= 0, more positional arguments than that are a usage error.
std::optional<int> ParseBusCommand(const QStringList& args, const QString& command,
                                   QString (*help)(), BusArgs* parsed,
                                   const QList<QCommandLineOption>& own = {},
                                   int maxPositional = -1);

// Prints "kv450ctl: <message> (see kv450ctl <command> --help)" and returns 2.
int UsageError(const QString& command, const QString& message);

// Runs `step` and returns its exit code; a Failure it throws (a bus operation, a file), or any
// other exception, is printed as one error line and gives 1 (RunCatchingEverything).
int RunReportingFailure(const std::function<int()>& step);

// As RunReportingFailure for a step that reads `fileName`: a Failure it throws is printed with
// the file's name in front (FileFailureText).
int RunReadingFile(const QString& fileName, const std::function<int()>& step);

// The text of a Failure about a file, with the file's name in front when the text lacks it
// ("x.ddx: Invalid file: ...").
QString FileFailureText(const QString& fileName, const Failure& failure);

// Connects to the door station `parsed.port` names and runs `body` with the exchange (as
// RunReportingFailure). A station that cannot be reached is printed and gives 1. With --log
// the traffic log follows on standard error, whatever the outcome.
int RunOnBus(const BusArgs& parsed, const std::function<int(const CommandRunner&)>& body);
// As RunOnBus, for commands that need more of the link than the exchange (the trace and
// station-polling switches, the trace capture).
int RunOnLink(const BusArgs& parsed, const std::function<int(BusLink&)>& body);
