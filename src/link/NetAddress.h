#pragma once
// Network port names: a door station reached through a serial device server is named
// "tcp://HOST:PORT" (raw TCP: the bytes of the bus and nothing else) or "rfc2217://HOST:PORT"
// (Telnet with the serial-port option, which sets the server's line to the bus settings).
// HOST is a name, an IPv4 address or an IPv6 address in brackets.

#include <QString>
#include <QtGlobal>

#include <optional>

struct NetAddress {
    enum class Kind { RawTcp, Rfc2217 };
    Kind kind = Kind::RawTcp;
    QString host;  // without brackets
    quint16 port = 0;

    // The canonical name, e.g. "rfc2217://[::1]:2217".
    QString Text() const;
};

// True when the path names a network port (by its scheme; the rest may still be malformed).
bool IsNetworkPortPath(const QString& path);

// The address, or nothing with a reason for the user in *error.
std::optional<NetAddress> ParseNetAddress(const QString& path, QString* error = nullptr);
