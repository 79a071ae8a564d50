#pragma once
// Value codecs used by the command payloads and the bus timing helpers.

#include <QByteArray>
#include <QString>

#include <stdexcept>

// Raised when offset-BCD bytes do not decode to a decimal number.
class BcdFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decimal text padded on the left with '0' to minLen digits; longer numbers are kept whole.
// A negative value keeps its sign in front of the padded digits ("-07").
QString IntToZeroPadStr(qint64 value, int minLen);
QByteArray IntToZeroPadAnsi(qint64 value, int minLen);

// Offset BCD: the value in 2*byteCount decimal digits, each digit pair d1 d2 sent as
// 0x30 + 16*d1 + d2. Throws std::out_of_range when the value is negative or does not fit,
// rather than sending a wrong number.
QByteArray IntToBcdBytes(qint64 value, int byteCount);
// Inverse of IntToBcdBytes. Throws BcdFormatError on a byte whose nibbles (after
// subtracting 0x30) are not both decimal digits, and on empty input.
qint64 BcdBytesToInt(const QByteArray& bytes);

// Each byte as two upper-case hexadecimal digits without separators: 02 AF -> "02AF".
QByteArray BytesToHexStr(const QByteArray& bytes);

// The 32-bit millisecond tick: steady clock milliseconds truncated to 32 bits.
quint32 GetTickCount32();
// Milliseconds from startTick to now.
quint32 TickDiff(quint32 startTick);
// Milliseconds from startTick to nowTick; across the counter wrap the result is
// nowTick + (2^32 - 1 - startTick).
quint32 TickDiffAt(quint32 startTick, quint32 nowTick);

// The value rounded to `digits` decimals: first to 18 significant digits, then to the
// decimals, halves away from zero.
double RoundFloat(int digits, double value);
