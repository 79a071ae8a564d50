#pragma once
// The kv450ctl commands that compare before they write: diff and apply (a device file against
// the door station), cards diff and cards sync (a card file against the station's cards).
//
// Exit codes: 0 the same, or everything written was verified; 3 differences (diff, cards diff);
// 1 a failure (a file that cannot be read, a station that does not answer, a write the
// read-back did not find); 2 a usage error.

#include <QString>
#include <QStringList>

int RunDiffCommand(const QStringList& args);
int RunApplyCommand(const QStringList& args);
QString DiffCommandHelp();
QString ApplyCommandHelp();

// Whether a cards command line asks for diff or sync (CardSyncCommand.cpp); the cards command
// hands such a line on to RunCardSyncCommand.
bool IsCardSyncAction(const QStringList& args);
int RunCardSyncCommand(const QStringList& args);
// The lines of the cards help about diff and sync.
QString CardSyncHelpLines();
