// The bus code page: text to bytes and back.

#include "BusCodePage.h"

#include <gtest/gtest.h>

namespace {

class BusCodePageTest : public testing::Test {
protected:
    void SetUp() override { saved_ = BusCodePage(); }
    void TearDown() override { SetBusCodePage(saved_); }
    QByteArray saved_;
};

TEST_F(BusCodePageTest, DefaultWestern) {
    ASSERT_TRUE(SetBusCodePage("windows-1252"));
    EXPECT_EQ(UnicodeToAnsiStr(u"Caf\u00e9 \u20ac5"_qs), QByteArray("Caf\xe9 \x80"
                                                                    "5"));
    EXPECT_EQ(AnsiToUnicodeStr(QByteArray("Caf\xe9 \x80"
                                          "5")),
              u"Caf\u00e9 \u20ac5"_qs);
    // characters outside the page become '?', a real U+001A stays
    EXPECT_EQ(UnicodeToAnsiStr(u"A\u0416B\u4e2dC"_qs), QByteArray("A?B?C"));
    EXPECT_EQ(UnicodeToAnsiStr(u"\u001A\u0416"_qs), QByteArray("\x1a?"));
    EXPECT_EQ(UnicodeToAnsiStr(u"\U0001F600"_qs), QByteArray("?"));
}

TEST_F(BusCodePageTest, OtherPages) {
    struct Case {
        const char* page;
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {{"windows-1251", u"\u0416\u00e9"_qs, "\xc6?"},
                          {"windows-1250", u"\u0164"_qs, "\x8d"},
                          {"GBK", u"\u4e2d\u0416x"_qs, "\xd6\xd0\xa7\xa8x"},
                          {"Big5", u"\u4e2d\u00e9"_qs, "\xa4\xa4?"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(SetBusCodePage(c.page));
        EXPECT_EQ(BusCodePage(), QByteArray(c.page));
        EXPECT_EQ(UnicodeToAnsiStr(c.text), c.bytes);
    }
}

TEST_F(BusCodePageTest, UnknownPageFallsBackToDefault) {
    EXPECT_FALSE(SetBusCodePage("no-such-page"));
    EXPECT_EQ(BusCodePage(), QByteArray("windows-1252"));
}

TEST(BusCodePageLanguage, PagePerLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"RUS", "windows-1251"}, {"TRK", "windows-1254"}, {"SKY", "windows-1250"}, {"CHS", "GBK"},
        {"CHT", "Big5"},         {"ENU", "windows-1252"}, {"DEU", "windows-1252"},
        {"trk", "windows-1254"}, {"", "windows-1252"}};
    for (const auto& [lang, page] : cases) {
        EXPECT_EQ(BusCodePageForLanguage(lang), QByteArray(page)) << lang;
    }
}

}  // namespace
