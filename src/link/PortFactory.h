#pragma once
// Which byte port a device path names: "tcp://HOST:PORT" and "rfc2217://HOST:PORT" are
// network ports (a serial device server), anything else a serial device.

#include "BytePort.h"

#include <QString>

#include <memory>

enum class PortKind { Serial, Network };

PortKind PortKindOf(const QString& path);

// A closed port for the path, set to the rate (the serial port's line rate, or the rate an
// RFC 2217 server is asked for). An empty path gives the serial port of the COM number.
std::unique_ptr<BytePort> MakeBytePort(const QString& path, int baud);
