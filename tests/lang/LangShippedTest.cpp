// The shipped English language file: written like every language file (UTF-8
// with a byte-order mark, one "key=text" line per text in table order, CR LF),
// and read back whole. Its texts are the proofread English; the compiled-in
// defaults stay as they are, as the fallback for a missing file or key.
#include "lang/LanguageTexts.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kShipped = QStringLiteral(KV450_RESOURCES_DIR "/lang/Language.ENU");

TEST(ShippedLanguageFile, HasTheTableKeysInOrderWithBomAndCrLf) {
    QFile file(kShipped);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kShipped.toStdString();
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    const QByteArray body = bytes.sliced(3, bytes.size() - 5);
    EXPECT_FALSE(QByteArray(body).replace("\r\n", "").contains('\n'));
    EXPECT_FALSE(QByteArray(body).replace("\r\n", "").contains('\r'));

    const QList<QByteArray> lines = body.split('\n');
    ASSERT_EQ(std::size_t(lines.size()), LangDefaults().size());
    for (std::size_t i = 0; i < LangDefaults().size(); ++i) {
        EXPECT_TRUE(
            lines[static_cast<qsizetype>(i)].startsWith(QByteArray(LangDefaults()[i].key) + '='))
            << i;
    }
}

TEST(ShippedLanguageFile, ReadsBackEveryText) {
    LanguageTexts texts;
    ASSERT_TRUE(texts.LoadLanguageFile(kShipped));
    EXPECT_EQ(std::size_t(texts.LoadedLines().Count()), LangDefaults().size());
    for (const LangEntry& entry : LangDefaults()) {
        const auto text = texts.LoadedLines().Find(QString::fromUtf8(entry.key));
        ASSERT_TRUE(text.has_value()) << entry.key;
        EXPECT_FALSE(text->isEmpty()) << entry.key;
    }
}

// The proofreading mends the spelling slips of the compiled-in texts.
TEST(ShippedLanguageFile, CarriesNoneOfTheDefaultsMisspellings) {
    QFile file(kShipped);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = LanguageLines::DecodeText(file.readAll(), "UTF-8");
    for (const char* slip : {"=Warnning", "Successed", "successed", "acccess", "manange", "Numberc",
                             "=Paramter", "Lable", "Statu\r", "neccessary", "informations",
                             ",Please", ",Do you", "Whether to continue"}) {
        EXPECT_FALSE(text.contains(QLatin1String(slip))) << slip;
    }
}

}  // namespace
