#pragma once

// Small payload helpers shared by the command classes.

#include <QByteArray>
#include <QString>

// A small value v sent as the byte v + 0x30. Throws PayloadError when v is outside
// 0..0xCF (the byte would not fit, or could be taken for a frame delimiter).
char OffsetDigit(int value);
// A user code / monitor address 1..32 on the bus: 32 is sent as 0, as an offset digit.
char BusAddrDigit(int addr);
// Offset BCD of `byteCount` bytes; throws PayloadError when value does not fit.
QByteArray CheckedBcdBytes(qint64 value, int byteCount);
// The 10-bit reading of two bytes.
int Reading10Bit(quint8 first, quint8 second);
// Received text through the bus code page, blanks and control characters trimmed at both ends.
QString TrimmedBusText(const QByteArray& ansi);
// Text for the bus: through the bus code page; control characters become '?', so that a
// payload never holds a frame delimiter. With maxBytes >= 0 the result is cut to at most that
// many bytes, on a character boundary.
QByteArray BusText(const QString& text, int maxBytes = -1);
