// The messages the file readers and the checks give follow the language in force: a name-list
// file that cannot be opened, a card CSV's wrong lines, parameters outside their ranges.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "CardFileList.h"
#include "DeviceFileError.h"
#include "LanguageTexts.h"
#include "NameListExchange.h"
#include "QStringPrint.h"
#include "RecordChecks.h"

namespace {

class OpsTextsLanguageTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("Language.DEU")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "\xEF\xBB\xBF"
            "APP_FileCannotOpen=%s kann nicht ge\xC3\xB6" "ffnet werden: %s\r\n"
            "APP_CsvLineProblem=Zeile %s: %s (%s)\r\n"
            "APP_ParamsOutOfRangeHead=Parameter au\xC3\x9F" "erhalb ihres Bereichs:\r\n"
            "APP_ParamsNotSentUntilCorrected=Nichts wird gesendet.\r\n");
        file.close();
        CurrentLanguageTexts() = LanguageTexts();
        ASSERT_TRUE(SelectLanguage(CurrentLanguageTexts(), QStringLiteral("DEU"), {dir.path()}));
    }
    void TearDown() override { CurrentLanguageTexts() = LanguageTexts(); }

    QTemporaryDir dir;
};

TEST_F(OpsTextsLanguageTest, ReadersAndChecksSpeakTheLanguageInForce) {
    const QString missing = dir.filePath(QStringLiteral("none.txt"));
    const struct {
        const char* what;
        std::function<QString()> message;
        QString expectedStart;
    } cases[] = {
        {"a name-list file that cannot be opened",
         [&] {
             NameListRows rows;
             try {
                 ImportNameList(missing, rows);
             } catch (const DeviceFileError& e) {
                 return e.Text();
             }
             return QString();
         },
         missing + QStringLiteral(" kann nicht ge\u00f6ffnet werden: ")},
        {"a card CSV line",
         [] { return CsvProblemsText({CsvProblem{3, QStringLiteral("APP_Nothing"), "12x"}}); },
         QStringLiteral("Zeile 3: ")},
        {"parameters outside their ranges",
         [] { return ParamRangeMessage({QStringLiteral("Mon Unlock: 7")}); },
         QStringLiteral("Parameter au\u00dferhalb ihres Bereichs:\nMon Unlock: 7\n\nNichts wird "
                        "gesendet.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = c.message();
        EXPECT_TRUE(message.startsWith(c.expectedStart)) << message.toStdString();
    }
}

}  // namespace
