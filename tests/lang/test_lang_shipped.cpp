// The shipped English language file carries exactly the compiled-in texts.
// Run with KV450_WRITE_LANGUAGE_ENU=1 to write it again from the table.
#include "LanguageTexts.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kShipped = QStringLiteral(KV450_RESOURCES_DIR "/lang/Language.ENU");

TEST(ShippedLanguageFile, MatchesTheCompiledInTable) {
    if (qEnvironmentVariableIsSet("KV450_WRITE_LANGUAGE_ENU")) {
        QFile out(kShipped);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(EnglishLanguageFileBytes());
    }
    QFile file(kShipped);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kShipped.toStdString();
    EXPECT_EQ(file.readAll(), EnglishLanguageFileBytes());
}

TEST(ShippedLanguageFile, ReadsBackEveryText) {
    LanguageTexts texts;
    ASSERT_TRUE(texts.LoadLanguageFile(kShipped));
    EXPECT_EQ(texts.LoadedLines().Count(), 331);
    for (const LangEntry& entry : LangDefaults()) {
        const auto text = texts.LoadedLines().Find(QString::fromUtf8(entry.key));
        ASSERT_TRUE(text.has_value()) << entry.key;
        EXPECT_EQ(*text, QString::fromUtf8(entry.text)) << entry.key;
    }
}

}  // namespace
