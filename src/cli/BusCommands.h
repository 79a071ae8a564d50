#pragma once
// The kv450ctl commands that talk to a door station: info, upload, download.
//
// Each takes every argument of the command line except the program name (the port options
// --port PATH, --com N, --simulate may stand before or after the command word; the command
// word itself is skipped) and returns the exit code: 0 success, 1 the door station did not
// answer, refused, or an operation failed, 2 usage error.

#include <QString>
#include <QStringList>

int RunInfoCommand(const QStringList& args);
int RunUploadCommand(const QStringList& args);
int RunDownloadCommand(const QStringList& args);
int RunCardsCommand(const QStringList& args);  // CardsCommand.cpp

// The help of each command, and a short overview of all three for the general help.
QString InfoCommandHelp();
QString UploadCommandHelp();
QString DownloadCommandHelp();
QString CardsCommandHelp();
QString BusCommandsOverview();
