#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

// The eleven languages the program knows, in their fixed order. The index of a
// language is its position in this table; "Language0" to "Language10" in a
// language file rename the entries by index.
inline constexpr int kLanguageCount = 11;

struct LanguageTableEntry {
    const char* code;         // three letters, upper case: "ENU", "DEU" ...
    const char* displayName;  // built-in display name
};

const LanguageTableEntry& LanguageTableAt(int index);  // 0 <= index < kLanguageCount

// Index of a code in the table (compared without regard to case), -1 when the
// code is not a language of the table.
int LanguageIndexOf(const QString& code);
bool IsValidLanguageCode(const QString& code);

// The table's own spelling of a valid code ("deu" -> "DEU"); empty when invalid.
QString CanonicalLanguageCode(const QString& code);

// The Windows-style three-letter abbreviated language name of a locale
// (de_DE -> "DEU", de_CH -> "DES", fr_FR -> "FRA", sk -> "SKY", zh_CN -> "CHS",
// zh_TW -> "CHT", en_US -> "ENU", en_GB -> "ENG" ...). Languages without a
// known abbreviation give their ISO 639-2 code in upper case.
QString LocaleLanguageAbbreviation(const QLocale& locale = QLocale::system());
