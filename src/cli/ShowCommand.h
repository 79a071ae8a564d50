#pragma once
// kv450ctl show FILE: prints a device file or an access card file.

#include <QString>
#include <QStringList>

int RunShowCommand(const QStringList& args);
QString ShowCommandHelp();

// The lines printed for a file. Throws DeviceFileError when the file cannot be read or is no
// valid device or card file.
QStringList ShowFileLines(const QString& fileName);
