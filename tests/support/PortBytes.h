#pragma once
// Bytes through a byte port in the port tests: every byte value, and reading with a deadline.

#include "link/BytePort.h"

#include <QByteArray>

#include <chrono>

inline QByteArray AllByteValues() {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// Reads `count` bytes from the port, waiting for each with WaitReadable (5 s at most in all).
inline QByteArray ReadFromPort(BytePort& port, int count) {
    QByteArray out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (out.size() < count && std::chrono::steady_clock::now() < deadline) {
        if (port.CharReady())
            out.append(char(port.ReadChar()));
        else if (port.WaitReadable(50, -1) == BytePort::WaitResult::Closed)
            break;
    }
    return out;
}
