// Messages composed of language texts: the "%s" filled in order in one pass, and a failure whose
// detail is told once in the language in force (the window's box) and once in English (what(),
// the history archive).
#include "lang/Failure.h"
#include "lang/LanguageTexts.h"
#include "support/TestLanguage.h"


#include <gtest/gtest.h>

namespace {

TEST(FormatLangTexts, FillsEachPlaceholderInOrderOnce) {
    struct Case {
        const char* text;
        QStringList values;
        const char* filled;
    };
    const Case cases[] = {
        {"%s: the station holds %s after writing %s",
         {"Flat 05", "'A'", "'B'"},
         "Flat 05: the station holds 'A' after writing 'B'"},
        // A value holding "%s" is not filled again.
        {"card %s: on %s", {"%s", "x"}, "card %s: on x"},
        // Fewer values: the rest stays; more values: the rest is dropped.
        {"%s and %s", {"one"}, "one and %s"},
        {"only %s", {"one", "two"}, "only one"},
        {"no placeholder", {"one"}, "no placeholder"},
        {"%d stays, %s goes", {"this"}, "%d stays, this goes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatLangTexts(QString::fromUtf8(c.text), c.values), QString::fromUtf8(c.filled))
            << c.text;
}

class TwoLanguageFailure : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(german.Selected()); }
    const ScopedTestLanguage german{
        QStringLiteral("DEU"), {"APP_LinkLost=Die Verbindung ist weg.", "APP_PartWayNothing=nichts"}};
};

TEST_F(TwoLanguageFailure, ShowsTheLanguageInForceAndKeepsTheEnglish) {
    ASSERT_EQ(Lang("APP_PartWayNothing"), QStringLiteral("nichts"));
    EXPECT_EQ(EnglishLang("APP_PartWayNothing"), QStringLiteral("nothing"));

    const Failure failure(QStringLiteral("APP_LinkLost"), FailureDetail::Of([](LangSource texts) {
                              return QLatin1Char(' ') + texts("APP_PartWayNothing");
                          }));
    EXPECT_EQ(failure.Text(), QStringLiteral("Die Verbindung ist weg. nichts"));
    EXPECT_EQ(failure.Detail(), QStringLiteral(" nichts"));
    EXPECT_EQ(failure.EnglishDetail(), QStringLiteral(" nothing"));
    EXPECT_EQ(failure.EnglishText(),
              QStringLiteral("The connection to the door station was lost. nothing"));
    EXPECT_EQ(QString::fromUtf8(failure.what()), failure.EnglishText());
}

TEST_F(TwoLanguageFailure, APlainDetailIsTheSameInBoth) {
    const Failure failure(QStringLiteral("APP_LinkLost"), QStringLiteral(" (00001234)"));
    EXPECT_EQ(failure.Text(), QStringLiteral("Die Verbindung ist weg. (00001234)"));
    EXPECT_EQ(failure.EnglishDetail(), failure.Detail());
}

}  // namespace
