/*
 * Helpers shared by the command tests: hex text to bytes, a payload sent through framing and
 * ParseReply, and QByteArray shown as spaced hex.
 */
#pragma once

#include "link/DeviceCommand.h"
#include "link/Frame.h"
#include "support/QStringPrint.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <ostream>

// "31 30 6A" -> bytes
inline QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

inline std::unique_ptr<DeviceCommand> ReplyFor(quint8 code, const QByteArray& payload) {
    return ParseReply(BuildFrameBytes(code, payload));
}

inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << bytes.toHex(' ').toStdString();
}
