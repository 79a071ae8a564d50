#pragma once
// Qt's own texts (standard buttons, file dialogs, the print preview) in the program's language,
// from the translations Qt ships (Debian's qt6-translations-l10n).

#include <QString>

#include <memory>

class QTranslator;

class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Installs Qt's translation for a three-letter language code in place of the one before.
    // English, or a language whose translation is not installed, leaves Qt's own English.
    // Returns whether a translation is installed now.
    bool Apply(const QString& threeLetterCode);
    bool Installed() const { return m_translator != nullptr; }

    // The name of Qt's translation file for a language ("qtbase_de"); empty for English.
    static QString FileName(const QString& threeLetterCode);

private:
    std::unique_ptr<QTranslator> m_translator;
};
