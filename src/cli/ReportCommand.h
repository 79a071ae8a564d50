#pragma once
// kv450ctl report FILE.ddx -o FILE.pdf [--all-flats]: the device configuration report of a
// device file as a PDF, the same pages the NameList page prints. Needs no door station and no display: the
// program runs a QGuiApplication on the offscreen platform for this command.

#include <QString>
#include <QStringList>

int RunReportCommand(const QStringList& args);
QString ReportCommandHelp();

// Whether the arguments name a command that paints (and so needs a QGuiApplication rather than
// a QCoreApplication).
bool CliCommandPaints(const QStringList& args);
// Installs a message handler that drops the platform's notices of no interest to a painting
// command (the runtime folder it made up) and passes everything else on.
void QuietPaintingNotices();
