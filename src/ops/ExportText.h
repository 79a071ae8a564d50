#pragma once
// The tab-separated text exports (online check, diagnose, trace): plain text in the bus code
// page without byte-order mark, every line ended by CR LF, no quoting.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The lines as one text, each ended by CR LF.
QString ExportFileText(const QStringList& lines);
// The same in the bus code page.
QByteArray ExportFileBytes(const QStringList& lines);
// Writes the file (replacing it only once everything is written); throws DeviceFileError with
// the system's message when it cannot.
void WriteExportFile(const QString& fileName, const QStringList& lines);
