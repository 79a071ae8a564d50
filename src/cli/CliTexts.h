#pragma once
// What kv450ctl says, in the window's words: the language of --language (the window's Language
// menu, English by default) loaded from its language file as the window loads it, the bus code
// page of the window's settings, and the captions and choice texts the window shows.

#include <QString>
#include <QStringList>


// The codes --language takes, in the order of the window's Language menu ("ENU", "FRA", ...).
QStringList CliLanguageCodes();

// Starts a run: the bus code page from the window's settings (Config.xml) and the texts of
// `code` (empty: ENU; any letter case). False with the usage message naming the codes for a
// code the Language menu does not offer; nothing changes then.
bool StartCliTexts(const QString& code, QString* error);

// A caption as a label of "Label: value" lines: the text of the key without a closing colon.
QString CaptionText(const char* key);

