#pragma once
// A language of the test's own for as long as the object lives: its file (UTF-8 with a BOM, CR
// LF, the lines given) in a temporary folder, selected as the current language; the built-in
// English texts again afterwards.

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "lang/LanguageTexts.h"

class ScopedTestLanguage {
public:
    // `lines`: "KEY=text" each, in UTF-8.
    ScopedTestLanguage(const QString& code, std::initializer_list<const char*> lines) {
        QFile file(m_dir.filePath(QStringLiteral("Language.") + code));
        if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly)) {
            ADD_FAILURE() << "cannot write the test language file";
            return;
        }
        file.write("\xEF\xBB\xBF");
        for (const char* line : lines) {
            file.write(line);
            file.write("\r\n");
        }
        file.close();
        CurrentLanguageTexts() = LanguageTexts();
        m_selected = SelectLanguage(CurrentLanguageTexts(), code, {m_dir.path()});
        EXPECT_TRUE(m_selected) << code.toStdString();
    }
    ~ScopedTestLanguage() { CurrentLanguageTexts() = LanguageTexts(); }
    ScopedTestLanguage(const ScopedTestLanguage&) = delete;
    ScopedTestLanguage& operator=(const ScopedTestLanguage&) = delete;

    bool Selected() const { return m_selected; }

private:
    QTemporaryDir m_dir;
    bool m_selected = false;
};
