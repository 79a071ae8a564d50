#pragma once

// Text on the bus (and in name-list text files and exports) is a byte string in one code page,
// the "bus code page". Characters the page cannot represent become its default character '?'.

#include <QByteArray>
#include <QString>

QString AnsiToUnicodeStr(const QByteArray& ansi);
QByteArray UnicodeToAnsiStr(const QString& text);

// Selects the page by name (e.g. "windows-1251", "GBK"). An unknown name keeps the default
// "windows-1252" and returns false. Safe to call from any thread.
bool SetBusCodePage(const QByteArray& name);
QByteArray BusCodePage();

// RUS -> windows-1251, TRK -> windows-1254, SKY -> windows-1250, CHS -> GBK, CHT -> Big5,
// anything else -> windows-1252.
QByteArray BusCodePageForLanguage(const QString& threeLetterCode);

// Whether the bus code page holds every character of `text` (it comes back unchanged from the
// page). Text editors bound to the page refuse what does not fit.
bool FitsBusCodePage(const QString& text);
// `text` as the door station would store it: each character the page cannot hold becomes '?'.
QString InBusCodePage(const QString& text);
// The longest start of `text`, in whole characters (a surrogate pair or a double-byte character
// is never split), whose bytes in the bus code page number at most `maxBytes`. Linear in the
// part of the text looked at: every character takes at least one byte, so no more than
// `maxBytes` + 1 characters are converted, however long the text is.
QString LeftInBusBytes(const QString& text, qsizetype maxBytes);
