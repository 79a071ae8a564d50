#pragma once
// The text files the tool writes for people and spreadsheets (the online check, diagnose and
// trace exports, the name-list text file) in one predictable way: in the bus code page when it
// holds every character of the text, otherwise in UTF-8 with a byte-order mark, so that no
// character ever turns into '?'. The tab-separated exports: every line ended by CR LF, no
// quoting.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The text in the bus code page when every character fits, else UTF-8 with a byte-order mark;
// `unicode` (when given) says which.
QByteArray TextFileBytes(const QString& text, bool* unicode = nullptr);

// The lines as one text, each ended by CR LF.
QString ExportFileText(const QStringList& lines);
// The same as the file's bytes (TextFileBytes).
QByteArray ExportFileBytes(const QStringList& lines);
// Writes the file (replacing it only once everything is written); throws DeviceFileError with
// the system's message when it cannot.
void WriteExportFile(const QString& fileName, const QStringList& lines);
