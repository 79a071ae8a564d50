#pragma once

#include <QString>
#include <QStringList>

// The folder that holds the executable. SetProgramFolder overrides it (tests,
// or a tool started from elsewhere); an empty folder restores the default.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

// Where language files, CusLabel.ini, Splash.bmp and the help document are
// looked up, in order: the program folder, then ../share/kv450config/ beside it.
QStringList ProgramDataFolders();

// The path of the file in the folder whose name equals fileName without regard
// to letter case (an exact match first); empty when there is none.
QString FindFileNoCase(const QString& folder, const QString& fileName);

// The first match of FindFileNoCase over the folders; empty when none has it.
QString FindProgramFile(const QString& fileName, const QStringList& folders = ProgramDataFolders());
