#pragma once
// Which byte port a device path names: "tcp://HOST:PORT" and "rfc2217://HOST:PORT" are
// network ports (a serial device server), anything else a serial device.

#include "link/BytePort.h"

#include <QString>

#include <memory>

enum class PortKind { Serial, Network };

// Where the bus is reached and at what rate.
struct PortSettings {
    int comPort = 1;     // COMn, used while no device path is named
    int baud = 9615;     // the serial line's rate, or the rate an RFC 2217 server is asked for
    QString devicePath;  // a serial device or a network address; wins over the COM number
};

PortKind PortKindOf(const QString& path);

// A closed port for the settings: a network port for a network address, otherwise the
// serial port of the device path or, when that is empty, of the COM number. Each sets
// itself up when it opens (the serial line, or the RFC 2217 negotiation).
std::unique_ptr<BytePort> MakeBytePort(const PortSettings& settings);
