/*
 * Turns values and text into the byte forms that command payloads carry, and turns received bytes
 * back into values and text. Each encoder checks its range first and throws PayloadError, so a
 * value that does not fit never reaches a frame. Text crosses the bus code page both ways:
 * controls become '?' going out and are trimmed coming in.
 */
#include "link/CommandPayload.h"

#include "codepage/BusCodePage.h"
#include "link/Codecs.h"
#include "link/DeviceCommand.h"
#include "station/UserCode.h"

#include <string>

char OffsetDigit(int value) {
    // The range keeps value + 0x30 within one byte: 5 is sent as 0x35, 0xCF as 0xFF.
    if (value < 0 || value > 0xCF) {
        throw PayloadError("value " + std::to_string(value) +
                               " does not fit in one offset digit");
    }
    return static_cast<char>(value + 0x30);
}

char BusAddrDigit(int addr) {
    // The bus form from UserCodeOnBus still passes the OffsetDigit range check.
    return OffsetDigit(UserCodeOnBus(addr));
}

QByteArray CheckedBcdBytes(qint64 value, int byteCount) {
    // Two decimal digits per byte: byteCount 2 gives limit 10000, so 9999 fits and 10000 throws.
    qint64 limit = 1;
    for (int i = 0; i < 2 * byteCount; ++i)
        limit *= 10;
    if (value < 0 || value >= limit) {
        throw PayloadError("value " + std::to_string(value) + " does not fit in " +
                               std::to_string(byteCount) + " BCD bytes");
    }
    return IntToBcdBytes(value, byteCount);
}

int Reading10Bit(quint8 first, quint8 second) {
    // Three low bits of the first byte and seven of the second: 0x05, 0x10 gives 5*128 + 16 = 656;
    // the largest is 1023.
    return (first & 0x07) * 128 + (second & 0x7F);
}

QString TrimmedBusText(const QByteArray& ansi) {
    const QString text = AnsiToUnicodeStr(ansi);
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every code at or below 0x20 is trimmed, blanks and controls alike; an all-blank text gives
    // an empty string.
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

namespace {

QByteArray SanitizedBytes(const QString& text) {
    QByteArray bytes = UnicodeToAnsiStr(text);
    for (char& c : bytes) {
        // Bytes from 0x80 up are kept, so double-byte characters pass unchanged.
        if (static_cast<quint8>(c) < 0x20)
            c = '?';
    }
    return bytes;
}

}  // namespace

QByteArray BusText(const QString& text, int maxBytes) {
    const QByteArray bytes = SanitizedBytes(text);
    // A negative maxBytes means no limit.
    if (maxBytes < 0 || bytes.size() <= maxBytes)
        return bytes;
    // Cut on a character boundary, so that no double-byte character is cut in half; a control
    // character is one byte before and after it becomes '?'.
    return SanitizedBytes(LeftInBusBytes(text, maxBytes));
}
