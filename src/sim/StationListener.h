#pragma once
// The simulated door station on the network, as a serial device server in front of it would
// offer it: a TCP listener that, for one client at a time, opens the station's device path
// and relays the bytes both ways. Raw mode carries the bus bytes as they are; RFC 2217 mode
// speaks Telnet with the serial-port option (the line settings the client asks for are
// confirmed and remembered, 0xFF is escaped). When the station's line goes down (HangUp) the
// client is dropped, as a server drops it when its adapter is pulled; a client that connects
// while the line is down is closed at once. A second client is closed at once as well.

#include <QString>

#include <memory>

class StationListener {
public:
    enum class Mode { RawTcp, Rfc2217 };

    // `devicePath`: the station's stable device path (SimulatedDoorStation::DevicePath).
    StationListener(QString devicePath, Mode mode);
    ~StationListener();
    StationListener(const StationListener&) = delete;
    StationListener& operator=(const StationListener&) = delete;

    // "HOST:PORT" (IPv6 in brackets); port 0 takes a free one. Serves on a thread of its own.
    bool Listen(const QString& hostPort, QString* error = nullptr);
    void Stop();

    // The port actually listened on, and the address a client names ("tcp://HOST:PORT" or
    // "rfc2217://HOST:PORT").
    quint16 Port() const;
    QString Address() const;

    // Closes the connected client's connection (the listener goes on listening).
    void DropClient();
    bool HasClient() const;
    // Clients served since Listen (those closed at once do not count).
    int Connections() const;
    // RFC 2217: the last rate a client asked for (0 when none did).
    int RequestedBaud() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};
