#pragma once
// The kv450ctl commands of the bus diagnostics: check and diagnose (the in-flat monitors of a
// range of user codes) and trace (the bus traffic the door station passes on). Arguments and
// exit codes as the other bus commands (BusCommands.h).

#include <QString>
#include <QStringList>

int RunCheckCommand(const QStringList& args);
int RunDiagnoseCommand(const QStringList& args);
int RunTraceCommand(const QStringList& args);

QString CheckCommandHelp();
QString DiagnoseCommandHelp();
QString TraceCommandHelp();
