#pragma once
// The command line of one kv450ctl command, read with QCommandLineParser: the options every
// command knows (the port, --log, --help), the command's own options and its positional
// arguments. Options may stand before or after the command word.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include "cli/CliPort.h"

struct BusArgs {
    CliPortChoice port;
    bool log = false;   // --log: the traffic log on standard error at the end
    bool help = false;  // --help / -h
    QString archive;    // --archive LOCATION (empty: KV450_ARCHIVE, else the default)
    bool noArchive = false;  // --no-archive: nothing is recorded
    QStringList rest;   // the positional arguments after the command word, in order

    // The command's own options, by any of their names.
    bool IsSet(const QString& name) const { return parser->isSet(name); }
    QString Value(const QString& name) const { return parser->value(name); }
    QStringList Values(const QString& name) const { return parser->values(name); }

    std::shared_ptr<QCommandLineParser> parser = std::make_shared<QCommandLineParser>();
};

// The options every command takes: --port PATH, --com N, --simulate, --log, --language CODE,
// --archive LOCATION, --no-archive, --help.
QList<QCommandLineOption> GlobalOptions();

// Parses `args` (everything but the program name) for `command` with its own options besides
// the global ones, removes the first occurrence of the command word, and starts the run's texts
// (StartCliTexts: the code page of the window's settings, the language of --language). Returns
// false with a message for an unknown option, a missing value, a bad or conflicting port
// option (a malformed network address included), a language the window does not offer, or an
// archive location that cannot be read (or given with --no-archive).
bool ParseBusArgs(const QStringList& args, const QString& command,
                  const QList<QCommandLineOption>& own, BusArgs* parsed, QString* error);

// One line on standard output / standard error.
void PrintOut(const QString& line);
void PrintErr(const QString& line);
// An error line "kv450ctl: ..." on standard error.
void PrintError(const QString& message);
// Whether standard error is a terminal (progress is shown only then).
bool StdErrIsTerminal();

// Why `fileName` cannot be written (its folder is missing or not writable, it is a folder, a
// socket or a block device); empty when it can. A FIFO or a character device can: it is written
// into as it is (SafeSave.h).
QString OutputFileProblem(const QString& fileName);

// The port options, for the help texts.
QString PortOptionsHelp();
// The program's version line ("kv450ctl 1.0").
QString VersionLine();
