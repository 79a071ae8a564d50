#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <array>
#include <vector>

struct LanguageTableEntry {
    const char* code;         // three letters, upper case: "ENU", "DEU" ...
    const char* displayName;  // built-in display name
    // The language's entry in the Language menu: the language key of its caption and its place
    // in the menu (from 0). Languages without a caption key are not offered there.
    const char* menuCaptionKey;
    int menuPlace;
};

inline constexpr int kNotInMenu = -1;

// The languages the program knows, in their fixed order. The index of a language is its
// position in this table; "Language0", "Language1" ... in a language file rename the entries
// by index.
inline constexpr auto kLanguageTable = std::to_array<LanguageTableEntry>({
    {"ENU", "English", "Language_English", 0},
    {"CHS", "Chinese (Simplified)", nullptr, kNotInMenu},
    {"CHT", "Chinese (Traditional)", nullptr, kNotInMenu},
    {"DEU", "German", "Language_German", 2},
    {"ESP", "Spanish", "Language_Spanish", 5},
    {"FRA", "Frensh", "Language_French", 1},
    {"ITA", "Italian", "Language_Italian", 3},
    {"PTG", "Portuguese", "Language_Portuguese", 4},
    {"RUS", "Russian", "Language_Russian", 8},
    {"TRK", "Turkish", "Language_Turkish", 6},
    {"SKY", "Slovak", "Language_Slovak", 7},
});
inline constexpr int kLanguageCount = static_cast<int>(kLanguageTable.size());

const LanguageTableEntry& LanguageTableAt(int index);  // 0 <= index < kLanguageCount

// Index of a code in the table (compared without regard to case), -1 when the
// code is not a language of the table.
int LanguageIndexOf(const QString& code);
bool IsValidLanguageCode(const QString& code);

// The languages of the Language menu, in the menu's order.
std::vector<const LanguageTableEntry*> MenuLanguages();

// The table's own spelling of a valid code ("deu" -> "DEU"); empty when invalid.
QString CanonicalLanguageCode(const QString& code);

// The Windows-style three-letter abbreviated language name of a locale
// (de_DE -> "DEU", de_CH -> "DES", fr_FR -> "FRA", sk -> "SKY", zh_CN -> "CHS",
// zh_TW -> "CHT", en_US -> "ENU", en_GB -> "ENG" ...). Languages without a
// known abbreviation give their ISO 639-2 code in upper case.
QString LocaleLanguageAbbreviation(const QLocale& locale = QLocale::system());
