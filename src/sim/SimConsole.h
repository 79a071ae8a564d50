#pragma once
// The commands kv450sim reads on its standard input, one per line.

#include <QString>
#include <QStringList>

class SimulatedDoorStation;

struct ConsoleResult {
    bool quit = false;
    bool ok = true;
    QString message;  // one line for the user (stdout when ok, stderr otherwise)
};

// `saveDefault` is the file "save" writes when given no name (kv450sim's --save).
ConsoleResult RunConsoleCommand(SimulatedDoorStation& station, const QString& line,
                                const QString& saveDefault);

QStringList ConsoleHelp();
