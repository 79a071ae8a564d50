/*
 * Maps the program's three-letter language codes to the qtbase translation files Qt ships, and
 * keeps at most one such QTranslator installed in the application. Apply removes the previous
 * translator before anything else, so switching to English, or to a language whose file does not
 * load, falls back to Qt's built-in English texts. The destructor removes whatever translator is
 * still installed.
 */
#include "shell/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

struct QtLanguage {
    const char* code;
    const char* file;
};

// Qt ships Brazilian Portuguese only; its standard texts serve Portugal too.
constexpr QtLanguage kQtLanguages[] = {
    {"DEU", "qtbase_de"}, {"FRA", "qtbase_fr"}, {"ITA", "qtbase_it"}, {"PTG", "qtbase_pt_BR"},
    {"ESP", "qtbase_es"}, {"TRK", "qtbase_tr"}, {"SKY", "qtbase_sk"}, {"RUS", "qtbase_ru"},
};

}  // namespace

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations() {
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

QString QtTranslations::FileName(const QString& threeLetterCode) {
    for (const QtLanguage& language : kQtLanguages) {
        // The match ignores case, so "deu" and "DEU" both give "qtbase_de"; a code not in the
        // table, English included, falls through to the empty name.
        if (threeLetterCode.compare(QLatin1String(language.code), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(language.file);
    }
    return {};
}

bool QtTranslations::Apply(const QString& threeLetterCode) {
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    const QString file = FileName(threeLetterCode);
    if (file.isEmpty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    return true;
}
