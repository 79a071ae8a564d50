// The user code: its range, its two-digit text, the texts that are refused, its bus number.

#include "station/UserCode.h"

#include <gtest/gtest.h>

namespace {

// Each case sits on a range edge: a flat's code is accepted only from 1 to 32, and a card's from 0
// to 32, so 0 is the one value that separates the two.
TEST(UserCode, RangeEdges) {
    const struct {
        int code;
        bool flat;  // a flat's user code
        bool card;  // a card's user code
    } cases[] = {
        {-1, false, false}, {0, false, true},   {1, true, true},
        {32, true, true},   {33, false, false}, {99, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsUserCode(c.code), c.flat) << c.code;
        EXPECT_EQ(IsCardUserCode(c.code), c.card) << c.code;
    }
    // The first and last constants count inclusively, so they must span exactly kUserCodes values.
    EXPECT_EQ(kLastUserCode - kFirstUserCode + 1, kUserCodes);
}

// Values are padded to two digits with a leading zero, and 153 shows that wider values are not cut
// down to two.
TEST(UserCode, TwoDigitText) {
    EXPECT_EQ(FormatUserCode(0), QStringLiteral("00"));
    EXPECT_EQ(FormatUserCode(5), QStringLiteral("05"));
    EXPECT_EQ(FormatUserCode(32), QStringLiteral("32"));
    EXPECT_EQ(FormatUserCode(153), QStringLiteral("153"));
}

// Only one or two ASCII digits parse: "005" is refused although 5 is in range, as are signs,
// spaces and digits of other scripts; "0" and "00" pass only as a card's code.
TEST(UserCode, ParsesOneOrTwoDigitsInRange) {
    const struct {
        const char16_t* text;
        std::optional<int> flat;
        std::optional<int> card;
    } cases[] = {
        {u"5", 5, 5},
        {u"05", 5, 5},
        {u"32", 32, 32},
        {u"1", 1, 1},
        {u"0", std::nullopt, 0},
        {u"00", std::nullopt, 0},
        {u"33", std::nullopt, std::nullopt},
        {u"99", std::nullopt, std::nullopt},
        {u"005", std::nullopt, std::nullopt},
        {u"", std::nullopt, std::nullopt},
        {u" 5", std::nullopt, std::nullopt},
        {u"5 ", std::nullopt, std::nullopt},
        {u"+5", std::nullopt, std::nullopt},
        {u"-1", std::nullopt, std::nullopt},
        {u"0x", std::nullopt, std::nullopt},
        {u"\u0665", std::nullopt, std::nullopt},  // ARABIC-INDIC DIGIT FIVE
        {u"\uFF15", std::nullopt, std::nullopt},  // FULLWIDTH DIGIT FIVE
    };
    for (const auto& c : cases) {
        // The char16_t text is null-terminated, so u"" gives an empty string.
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(ParseUserCode(text), c.flat) << text.toStdString();
        EXPECT_EQ(ParseCardUserCode(text), c.card) << text.toStdString();
    }
}

TEST(UserCode, BusNumbers) {
    const struct {
        int code;
        int onBus;      // as a name-list or monitor address
        int cardOnBus;  // as a card's user code
    } cases[] = {{0, 0, 0x99}, {1, 1, 1}, {31, 31, 31}, {32, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CardUserCodeOnBus(c.code), c.cardOnBus) << c.code;
        // The bus number must map back to the same code.
        EXPECT_EQ(CardUserCodeFromBus(c.cardOnBus), c.code) << c.code;
        // Code 0 is no flat's code, so its onBus value is never checked; on the bus, 0 stands for
        // 32 in both mappings.
        if (IsUserCode(c.code)) {
            EXPECT_EQ(UserCodeOnBus(c.code), c.onBus) << c.code;
            EXPECT_EQ(UserCodeFromBus(c.onBus), c.code) << c.code;
        }
    }
}

}  // namespace
