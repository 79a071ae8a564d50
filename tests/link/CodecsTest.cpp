/*
 * Checks the value helpers of the link code: zero-padded decimal text, offset BCD bytes in both
 * directions with their exceptions, upper-case hexadecimal text, differences of 32-bit tick
 * counts, and rounding to a number of decimals.
 */
#include "link/Codecs.h"

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* text) {
    // Spaces are removed first so expected bytes can be written as spaced pairs such as "30 31".
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

TEST(Codecs, ZeroPadding) {
    struct Case {
        qint64 value;
        int minLen;
        const char* expected;
    };
    // Padding goes after a minus sign (-7 to -007) and never truncates a longer value.
    const Case cases[] = {
        {7, 2, "07"},    {123, 2, "123"},           {0, 4, "0000"}, {0, 0, "0"}, {59, 4, "0059"},
        {-7, 3, "-007"}, {16777214, 8, "16777214"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IntToZeroPadStr(c.value, c.minLen), QString::fromLatin1(c.expected)) << c.value;
        EXPECT_EQ(IntToZeroPadAnsi(c.value, c.minLen), QByteArray(c.expected)) << c.value;
    }
}

TEST(Codecs, OffsetBcdRoundTrip) {
    struct Case {
        qint64 value;
        int bytes;
        const char* hex;
    };
    // Each expected byte is two decimal digits plus 0x30, the value padded to twice the byte
    // count: 59 over two bytes is 00 59, giving 30 89.
    const Case cases[] = {
        {1, 2, "30 31"},
        {59, 2, "30 89"},
        {300, 2, "33 30"},
        {0, 2, "30 30"},
        {9999, 2, "C9 C9"},
        {16777214, 4, "46 A7 A2 44"},
        {99999999, 4, "C9 C9 C9 C9"},
        {5, 1, "35"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IntToBcdBytes(c.value, c.bytes), Hex(c.hex)) << c.value;
        EXPECT_EQ(BcdBytesToInt(Hex(c.hex)), c.value) << c.hex;
    }
}

TEST(Codecs, OffsetBcdRefusesValuesThatDoNotFit) {
    // Two bytes hold at most four digits, so 10000 is refused, as is any negative value.
    EXPECT_THROW(IntToBcdBytes(10000, 2), std::out_of_range);
    EXPECT_THROW(IntToBcdBytes(-1, 2), std::out_of_range);
    EXPECT_TRUE(IntToBcdBytes(5, 0).isEmpty());
}

TEST(Codecs, OffsetBcdDecodingRejectsNonDecimal) {
    // 0x2F is below the offset; 0x3A and 0xD0 give a nibble above 9.
    for (const char* hex : {"30 2F", "3A", "D0 30", "", "FF"}) {
        EXPECT_THROW(BcdBytesToInt(Hex(hex)), BcdFormatError) << hex;
    }
}

TEST(Codecs, HexText) {
    EXPECT_EQ(BytesToHexStr(Hex("02 AF")), QByteArray("02AF"));
    EXPECT_EQ(BytesToHexStr(QByteArray()), QByteArray());
    EXPECT_EQ(BytesToHexStr(Hex("0a 0b ff")), QByteArray("0A0BFF"));
}

TEST(Codecs, TickDifference) {
    struct Case {
        quint32 start, now, expected;
    };
    // Across the wrap the expected difference is (0xFFFFFFFF - start) + now: 15 + 16 gives 31, and
    // a start of 0xFFFFFFFF with now 0 gives 0.
    const Case cases[] = {
        {100, 150, 50},
        {0xFFFFFFF0u, 16, 31},  // across the wrap
        {5, 5, 0},
        {0xFFFFFFFFu, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TickDiffAt(c.start, c.now), c.expected) << c.start << " " << c.now;
    }
    const quint32 start = GetTickCount32();
    EXPECT_LT(TickDiff(start), 60000u);
}

TEST(Codecs, RoundFloat) {
    struct Case {
        int digits;
        double value, expected;
    };
    // Halves go away from zero (2.5 to 3, -2.5 to -3); 2.675 is stored as a double just below
    // 2.675 and so rounds down, while 0.125 is exact and rounds up.
    const Case cases[] = {
        {2, 12.345678, 12.35}, {1, 0.05, 0.1},   {0, 2.5, 3.0},      {0, -2.5, -3.0},
        {2, 0.125, 0.13},      {3, 1.0, 1.0},    {2, 99.999, 100.0}, {1, 12.34, 12.3},
        {2, 0.0, 0.0},         {1, 0.0004, 0.0}, {2, 2.675, 2.67},   {4, 1234567.0, 1234567.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(RoundFloat(c.digits, c.value), c.expected) << c.digits << " " << c.value;
    }
}

}  // namespace
