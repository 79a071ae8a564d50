#pragma once
// kv450ctl: a dispatcher of subcommands. Each subcommand lives in its own file and is listed
// in CliCommand.cpp.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Exit codes of every subcommand.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitDifferences = 3;  // diff, cards diff: the two sides differ

struct CliCommand {
    const char* name;
    const char* summary;  // one line for the general help
    // Gets every argument except the program name (global options and the command word
    // included, in their order) and returns the exit code.
    int (*run)(const QStringList& args);
    QString (*help)();
};

const std::vector<CliCommand>& CliCommands();
const CliCommand* FindCliCommand(const QString& name);

// The command word of a command line (the first argument that is no global option or its
// value); empty when there is none or the line cannot be read.
QString CommandWord(const QStringList& args);

// The whole tool: picks the subcommand and runs it (RunCatchingEverything).
int RunCli(const QStringList& args);
// Runs `run` and returns its exit code; anything it throws (a Failure, any std::exception, or
// something else) is printed as one error line, its outcome's message (ops/Outcome.h), and
// gives 1.
int RunCatchingEverything(const std::function<int()>& run);
QString GeneralHelp();
