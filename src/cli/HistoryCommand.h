#pragma once
// kv450ctl history: what the history archive recorded (list, show, diff, voltages).

#include <QString>
#include <QStringList>

int RunHistoryCommand(const QStringList& args);
QString HistoryCommandHelp();
