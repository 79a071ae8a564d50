#pragma once

#include "lang/LangDefaults.h"
#include "lang/LanguageFile.h"
#include "lang/LanguageTable.h"
#include "lang/ProgramFolder.h"

#include <QString>
#include <QStringList>

#include <array>
#include <initializer_list>
#include <vector>

// The text table of the running program: the texts of LangDefaults, the language in force
// and the display names of the language table.
//
// Texts start as the compiled-in English defaults. LoadLanguageFile reads the
// lines of a language file, ReadLanguageStrings fills every text from them; a
// text the lines lack keeps its English default, so no caption is ever blank
// because a file is missing or older than the program.
class LanguageTexts {
public:
    LanguageTexts();

    // Index of a key in the table (exact spelling), -1 when it is no key.
    static int KeyIndex(QStringView key);

    QString Text(int index) const;        // empty for an index outside the table
    QString Text(QStringView key) const;  // the key itself when it is no key

    // The language in force: initially "ENU", index 0, "English".
    QString CurrentCode() const { return m_code; }
    int CurrentIndex() const { return m_index; }
    QString CurrentDisplayName() const {
        return m_displayNames.at(static_cast<std::size_t>(m_index));
    }
    // Makes a valid code current (code, index and display name from the table);
    // returns false and changes nothing for a code not in the table.
    bool SetCurrentLanguage(const QString& code);
    // Display name of a language table entry, as renamed by the last language file.
    QString DisplayName(int index) const;

    // Reads a language file. Returns false and changes nothing when the file does
    // not exist or cannot be read. Otherwise replaces the loaded lines by the
    // file's, renames the language table entries named by "Language0", "Language1" ...
    // lines, and returns true. codePage is used for a file without a
    // byte-order mark that is not valid UTF-8; empty means the code page of the
    // language named by the file's suffix.
    bool LoadLanguageFile(const QString& fileName, const QByteArray& codePage = {});
    // Sets every text from the loaded lines, the English default where they lack
    // it or where a line drops or adds a "%" directive of the English text.
    // Reading a file logs each line it could not take (no "=", a repeated or
    // unknown name, wrong directives) with the file's name and the line number.
    void ReadLanguageStrings();
    const LanguageLines& LoadedLines() const { return m_lines; }

private:
    std::vector<QString> m_texts;  // one text for each entry of LangDefaults
    std::array<QString, kLanguageCount> m_displayNames;
    LanguageLines m_lines;
    QString m_code;
    int m_index = 0;
};

// The one text table of the process. Used from the user-interface thread (and
// the command-line tool's main thread).
LanguageTexts& CurrentLanguageTexts();

// The current text of a key, for example Lang("APP_InvalidFile").
QString Lang(const char* key);

// The compiled-in English text of a key (the key itself when it is no key), whatever the
// language in force.
QString EnglishLang(const char* key);
// Where the texts of a composed message come from: Lang for the language in force (what the
// window shows), EnglishLang for the words that are data (kv450ctl --json, the history archive).
using LangSource = QString (*)(const char* key);

// Fills the first "%d" of a text with a decimal number ("Uploading name list %d").
// The text is never used as a format string, so a translated text with other
// "%" sequences cannot do harm; a text without "%d" is returned unchanged.
QString FormatLangNumber(const QString& text, qint64 number);
QString LangNumber(const char* key, qint64 number);
// Fills the "%d" of a text with the numbers in order ("%d of %d cards were written").
QString LangNumbers(const char* key, std::initializer_list<qint64> numbers);
// Fills the first "%s" of a text with a value (a card number, a user code); like
// FormatLangNumber, never used as a format string.
QString FormatLangText(const QString& text, const QString& value);
// Fills the "%s" of a text with the values in order, in one pass: a value that itself holds
// "%s" stays as it is. A "%s" without a value stays; a value without a "%s" is dropped.
QString FormatLangTexts(const QString& text, const QStringList& values);

// "Language." followed by the code.
QString LanguageFileName(const QString& code);
// The language file of a code in the folders (names matched without regard to
// case); empty when there is none.
QString FindLanguageFile(const QString& code, const QStringList& folders = ProgramDataFolders());

// The first language at the first start: the locale's abbreviation when it is a
// code of the language table and its language file exists, else "ENU".
QString ChooseFirstLanguage(const QString& localeAbbreviation,
                            const QStringList& folders = ProgramDataFolders());

// Loads the current language's file from the folders (when there is one) and
// reads the texts in every case. Returns whether a file was read. codePage is
// for a file without byte-order mark that is not UTF-8 (empty: the language's).
bool LoadCurrentLanguage(LanguageTexts& texts, const QStringList& folders = ProgramDataFolders(),
                         const QByteArray& codePage = {});

// Choosing a language from the menu: makes the code current and loads its file.
// Returns false and changes nothing for a code not in the language table. When
// its file is missing the lines of the previous language stay in force.
bool SelectLanguage(LanguageTexts& texts, const QString& code,
                    const QStringList& folders = ProgramDataFolders(),
                    const QByteArray& codePage = {});
