// The bus code page: text to bytes and back.

#include "codepage/BusCodePage.h"

#include <gtest/gtest.h>

namespace {

// SetBusCodePage changes the page that every later conversion uses, so SetUp records the current
// page and TearDown sets it back; without this a page chosen by one test would carry into the
// next.
class BusCodePageTest : public testing::Test {
protected:
    void SetUp() override { saved_ = BusCodePage(); }
    void TearDown() override { SetBusCodePage(saved_); }
    QByteArray saved_;
};

TEST_F(BusCodePageTest, DefaultWestern) {
    ASSERT_TRUE(SetBusCodePage("windows-1252"));
    // In windows-1252 the accented e is the single byte 0xE9 and the euro sign is 0x80. The
    // literal is split after \x80 so that the 5 is not read as a further hex digit.
    EXPECT_EQ(UnicodeToAnsiStr(u"Caf\u00e9 \u20ac5"_qs), QByteArray("Caf\xe9 \x80"
                                                                    "5"));
    EXPECT_EQ(AnsiToUnicodeStr(QByteArray("Caf\xe9 \x80"
                                          "5")),
              u"Caf\u00e9 \u20ac5"_qs);
    // characters outside the page become '?', a real U+001A stays
    EXPECT_EQ(UnicodeToAnsiStr(u"A\u0416B\u4e2dC"_qs), QByteArray("A?B?C"));
    EXPECT_EQ(UnicodeToAnsiStr(u"\u001A\u0416"_qs), QByteArray("\x1a?"));
    // A character outside the Basic Multilingual Plane is a surrogate pair in QString, yet it
    // becomes one '?', not two.
    EXPECT_EQ(UnicodeToAnsiStr(u"\U0001F600"_qs), QByteArray("?"));
}

TEST_F(BusCodePageTest, OtherPages) {
    struct Case {
        const char* page;
        QString text;
        QByteArray bytes;
    };
    // Each page keeps what it can and turns the rest into '?': windows-1251 has the Cyrillic
    // letter but not the accented e, GBK has two-byte codes for both the Chinese and the Cyrillic
    // character, and Big5 lacks the accented e.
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
    // A failed set returns false and leaves windows-1252 as the page.
    EXPECT_FALSE(SetBusCodePage("no-such-page"));
    EXPECT_EQ(BusCodePage(), QByteArray("windows-1252"));
}

// The longest start that fits a number of bytes, in whole characters of the page.
TEST_F(BusCodePageTest, LeftInBusBytesKeepsWholeCharacters) {
    struct Case {
        const char* page;
        QString text;
        qsizetype maxBytes;
        QString left;
    };
    const Case cases[] = {
        {"windows-1252", u"Caf\u00e9 au lait"_qs, 5, u"Caf\u00e9 "_qs},
        {"windows-1252", u"short"_qs, 20, u"short"_qs},
        {"windows-1252", u"abc"_qs, 0, QString()},
        {"windows-1252", u"ab\U0001F600cd"_qs, 3, u"ab\U0001F600"_qs},  // the pair is one '?'
        {"windows-1252", u"ab\U0001F600cd"_qs, 2, u"ab"_qs},
        {"GBK", u"\u4e2d\u6587x"_qs, 3, u"\u4e2d"_qs},  // never half a double-byte character
        {"GBK", u"\u4e2d\u6587x"_qs, 4, u"\u4e2d\u6587"_qs},
        {"Big5", u"a\u4e2d"_qs, 2, u"a"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_TRUE(SetBusCodePage(c.page));
        EXPECT_EQ(LeftInBusBytes(c.text, c.maxBytes), c.left) << c.text.toStdString();
    }
}

// A text of 200,000 characters is cut by looking at its start only: the result is asserted, the
// time it takes is not.
TEST_F(BusCodePageTest, LeftInBusBytesOfAVeryLongText) {
    ASSERT_TRUE(SetBusCodePage("GBK"));
    const QString text = QString(200000, QChar(0x4e2d));
    EXPECT_EQ(LeftInBusBytes(text, 20), QString(10, QChar(0x4e2d)));
    // The leading x takes 1 byte, leaving room for 9 two-byte characters (19 bytes); a tenth would
    // make 21.
    EXPECT_EQ(LeftInBusBytes(u"x"_qs + text, 20), u"x"_qs + QString(9, QChar(0x4e2d)));
}

TEST(BusCodePageLanguage, PagePerLanguage) {
    // The lookup ignores case ("trk" matches "TRK"), and an empty code gets windows-1252.
    const std::pair<const char*, const char*> cases[] = {
        {"RUS", "windows-1251"}, {"TRK", "windows-1254"}, {"SKY", "windows-1250"}, {"CHS", "GBK"},
        {"CHT", "Big5"},         {"ENU", "windows-1252"}, {"DEU", "windows-1252"},
        {"trk", "windows-1254"}, {"", "windows-1252"}};
    for (const auto& [lang, page] : cases) {
        EXPECT_EQ(BusCodePageForLanguage(lang), QByteArray(page)) << lang;
    }
}

}  // namespace
