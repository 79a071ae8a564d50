// The messages the file readers and the checks give follow the language in force: a name-list
// file that cannot be opened, a card CSV's wrong lines, parameters outside their ranges.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>

#include "device/DeviceFileError.h"
#include "ops/CardFileList.h"
#include "ops/NameListExchange.h"
#include "ops/RecordChecks.h"
#include "support/QStringPrint.h"
#include "support/TestLanguage.h"

namespace {

class OpsTextsLanguageTest : public testing::Test {
protected:
    QTemporaryDir dir;
    const ScopedTestLanguage german{
        QStringLiteral("DEU"),
        {"APP_FileCannotOpen=%s kann nicht ge\xC3\xB6" "ffnet werden: %s",
         "APP_CsvLineProblem=Zeile %s: %s (%s)",
         "APP_ParamsOutOfRangeHead=Parameter au\xC3\x9F" "erhalb ihres Bereichs:",
         "APP_ParamsNotSentUntilCorrected=Nichts wird gesendet."}};
};

TEST_F(OpsTextsLanguageTest, ReadersAndChecksSpeakTheLanguageInForce) {
    // If German could not be selected, the English texts would come back and every comparison
    // below would fail, so the test stops here.
    ASSERT_TRUE(german.Selected());
    // The path is inside a new, empty temporary directory, so the file does not exist and opening
    // it has to fail.
    const QString missing = dir.filePath(QStringLiteral("none.txt"));
    const struct {
        const char* what;
        std::function<QString()> message;
        QString expectedStart;
    } cases[] = {
        {"a name-list file that cannot be opened",
         [&] {
             NameListRows rows;
             // Only a DeviceFileError counts: its Text is the message, and if nothing is thrown
             // the case gets an empty string, which cannot start with the expected words.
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
    // Only the start of each message is compared: the reason after the colon comes from the failed
    // open, and the text for APP_Nothing is not defined here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString message = c.message();
        EXPECT_TRUE(message.startsWith(c.expectedStart)) << message.toStdString();
    }
}

}  // namespace
