#pragma once
// Argument handling shared by the bus commands of kv450ctl.

#include <QString>
#include <QStringList>

#include "CliPort.h"

// The options every bus command knows, taken out of the argument list.
struct BusArgs {
    CliPortChoice port;
    bool log = false;   // --log: the traffic log on standard error at the end
    bool help = false;  // --help / -h
    QStringList rest;   // what is left, in order (the command word removed)
};

// Parses the port options, --log and --help anywhere in `args` and removes the first
// occurrence of `command`. Returns false with a message for a bad or conflicting port option.
bool ParseBusArgs(const QStringList& args, const QString& command, BusArgs* parsed, QString* error);

// One line on standard output / standard error.
void PrintOut(const QString& line);
void PrintErr(const QString& line);
// An error line "kv450ctl: ..." on standard error.
void PrintError(const QString& message);
// Whether standard error is a terminal (progress is shown only then).
bool StdErrIsTerminal();

// The port options, for the help texts.
QString PortOptionsHelp();
