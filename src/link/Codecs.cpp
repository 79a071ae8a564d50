/*
 * Converts integers to zero-padded decimal text and to and from offset-BCD bytes, turns bytes into
 * hex text, measures elapsed time on a 32-bit millisecond tick, and rounds doubles by working on
 * their decimal text. IntToBcdBytes builds on IntToZeroPadAnsi, and BcdBytesToInt uses
 * BytesToHexStr to name a bad byte in its error. TickDiff reads the clock through GetTickCount32
 * and leaves the wrap to TickDiffAt. RoundFloat prints the value in scientific notation, moves the
 * decimal point into place, lets RoundDecimalDigits round the digit string, then parses the text
 * back into a double.
 */
#include "link/Codecs.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

QString IntToZeroPadStr(qint64 value, int minLen) {
    return QString::fromLatin1(IntToZeroPadAnsi(value, minLen));
}

QByteArray IntToZeroPadAnsi(qint64 value, int minLen) {
    const bool negative = value < 0;
    // Magnitude as unsigned so that the smallest qint64 is handled too.
    const quint64 magnitude = negative ? quint64(0) - quint64(value) : quint64(value);
    QByteArray digits = QByteArray::number(magnitude);
    if (digits.size() < minLen) {
        // Padding goes before the sign is added, so it counts digits only: value 7 with minLen 3
        // gives "007", and -7 gives "-007".
        digits.prepend(QByteArray(minLen - digits.size(), '0'));
    }
    if (negative) {
        digits.prepend('-');
    }
    return digits;
}

QByteArray IntToBcdBytes(qint64 value, int byteCount) {
    if (byteCount <= 0) {
        return {};
    }
    if (value < 0) {
        throw std::out_of_range("negative value for offset BCD");
    }
    // Padding to exactly 2*byteCount digits gives one digit pair per output byte. A longer result
    // means the value needs more bytes: with byteCount 2, 1234 gives "1234", but 12345 gives five
    // digits and throws.
    const QByteArray digits = IntToZeroPadAnsi(value, byteCount * 2);
    if (digits.size() > byteCount * 2) {
        throw std::out_of_range("value does not fit in " + std::to_string(byteCount) +
                                " offset BCD bytes");
    }
    QByteArray out;
    out.reserve(byteCount);
    for (int i = 0; i < byteCount; ++i) {
        const int high = digits.at(2 * i) - '0';
        const int low = digits.at(2 * i + 1) - '0';
        // The pair "12" becomes 0x30 + 16 + 2 = 0x42, and "99" becomes 0x30 + 0x99 = 0xC9.
        out.append(char(0x30 + 16 * high + low));
    }
    return out;
}

qint64 BcdBytesToInt(const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        throw BcdFormatError("empty offset BCD field");
    }
    // 9 bytes are 18 digits, the most that always fits in a qint64.
    if (bytes.size() > 9) {
        throw BcdFormatError("offset BCD field too long");
    }
    qint64 result = 0;
    for (char c : bytes) {
        // Byte 0x42 gives v = 0x12, so high is 1 and low is 2. Any byte below 0x30 makes v
        // negative and is rejected.
        const int v = int(quint8(c)) - 0x30;
        const int high = v >> 4;
        const int low = v & 0x0F;
        if (v < 0 || high > 9 || low > 9) {
            throw BcdFormatError("non-decimal offset BCD byte 0x" +
                                 BytesToHexStr(QByteArray(1, c)).toStdString());
        }
        // Each byte adds two decimal digits. The bytes 0x31 0x42 give 1 and then 1*100 + 12 = 112.
        result = result * 100 + high * 10 + low;
    }
    return result;
}

QByteArray BytesToHexStr(const QByteArray& bytes) {
    return bytes.toHex().toUpper();
}

quint32 GetTickCount32() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    // Only the low 32 bits are kept, so the tick wraps after 2^32 ms, about 49.7 days. Differences
    // must therefore go through TickDiff rather than plain subtraction.
    return quint32(quint64(ms.count()));
}

quint32 TickDiff(quint32 startTick) {
    return TickDiffAt(startTick, GetTickCount32());
}

quint32 TickDiffAt(quint32 startTick, quint32 nowTick) {
    if (nowTick >= startTick) {
        return nowTick - startTick;
    }
    return nowTick + (0xFFFFFFFFu - startTick);
}

namespace {

// Rounds the decimal digit string `digits` (no sign, no point; the point sits after
// `intLen` digits) at `decimals` places, half away from zero. Returns the new digit
// string and updates intLen when a carry adds a digit in front.
std::string RoundDecimalDigits(std::string digits, int& intLen, int decimals) {
    // keep is the number of digits that stay: the integer digits plus the wanted decimals.
    // RoundFloat always passes intLen of at least 1 and decimals of at least 0, so the keep < 0
    // branch only serves other callers.
    const int keep = intLen + decimals;
    if (keep < 0) {
        intLen = 1;
        return "0";
    }
    if (keep >= int(digits.size())) {
        return digits;
    }
    // Only the first dropped digit decides. Because the digits are a magnitude, this rounds halves
    // away from zero: "12345" with intLen 1 and 2 decimals keeps "123", since the next digit is
    // '4'.
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    if (roundUp) {
        int i = keep - 1;
        // The carry runs through trailing nines. "9996" with intLen 1 and 2 decimals cuts to
        // "999", which rounds to "000" and then gets a leading '1', giving "1000" with intLen 2,
        // that is 10.00.
        while (i >= 0 && digits[i] == '9') {
            digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++digits[i];
        } else {
            digits.insert(digits.begin(), '1');
            ++intLen;
        }
    }
    return digits;
}

}  // namespace

double RoundFloat(int digits, double value) {
    if (digits < 0) {
        digits = 0;
    }
    // NaN (the only value unequal to itself), zero and magnitudes beyond 1e300 come back
    // unchanged.
    if (value != value || value == 0.0 || value > 1e300 || value < -1e300) {
        return value;
    }
    // 18 significant digits in scientific notation: d.ddddddddddddddddde[+-]x
    char buf[64];
    // "%.17e" prints one digit before the point and 17 after it. For example, 0.125 prints as
    // "1.25000000000000000e-01".
    std::snprintf(buf, sizeof buf, "%.17e", value);
    const std::string text(buf);
    const bool negative = text[0] == '-';
    const std::size_t start = negative ? 1 : 0;
    const std::size_t ePos = text.find('e');
    std::string mantissa;
    for (std::size_t i = start; i < ePos; ++i) {
        if (text[i] != '.') {
            mantissa.push_back(text[i]);
        }
    }
    const int exponent = std::atoi(text.c_str() + ePos + 1);
    // The point sits after exponent + 1 digits; pad with zeros in front when it is left
    // of the first digit.
    int intLen = exponent + 1;
    if (intLen <= 0) {
        // For 0.0123 the exponent is -2, so intLen is -1. Two zeros go in front, giving "00123…"
        // with intLen 1, which reads as 0.0123….
        mantissa.insert(0, std::size_t(1 - intLen), '0');
        intLen = 1;
    }
    const std::string rounded = RoundDecimalDigits(mantissa, intLen, digits);
    std::string out = negative ? "-" : "";
    // With zero decimals the rounded digits may end at or before the point, and zeros are added up
    // to it. Otherwise the point goes after intLen digits. RoundFloat(0, 1234.5) keeps "1234",
    // rounds up on the '5' and returns 1235.
    if (intLen >= int(rounded.size())) {
        out += rounded + std::string(intLen - rounded.size(), '0');
    } else {
        out += rounded.substr(0, intLen) + "." + rounded.substr(intLen);
    }
    return std::strtod(out.c_str(), nullptr);
}
