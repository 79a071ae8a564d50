#pragma once
// The client side of a Telnet connection with the serial-port option (RFC 2217): asks the
// server to take the serial-port option and binary transfer both ways, sets its line to the
// bus settings (the rate, 8 data bits, no parity, one stop bit) and separates the bus bytes
// from the Telnet commands. No I/O: the network port feeds it what it receives and sends
// what it returns.

#include "link/Telnet.h"

#include <QByteArray>
#include <QString>

class Rfc2217Client {
public:
    enum class State {
        Negotiating,  // waiting for the server to take the option and confirm the rate
        Ready,        // the line is set: bus bytes may flow
        Refused,      // the server refused the serial-port option
    };

    explicit Rfc2217Client(int baud) : m_baud(baud) {}

    // What the client sends right after connecting.
    QByteArray Start();
    // Feeds received bytes: bus bytes are appended to `data`, answers to `reply`.
    void Feed(const char* bytes, qsizetype count, QByteArray& data, QByteArray& reply);
    // Bus bytes as they go on the wire.
    QByteArray Encode(const QByteArray& data) const;

    State CurrentState() const { return m_state; }
    // The rate the server reports having set (0 until it has answered).
    int AchievedBaud() const { return m_achievedBaud; }
    // What went wrong, for the user, when refused.
    QString Refusal() const { return m_refusal; }

private:
    void Handle(const telnet::Command& command, QByteArray& reply);
    QByteArray LineSettings() const;

    int m_baud;
    State m_state = State::Negotiating;
    telnet::Parser m_parser;
    bool m_settingsSent = false;
    bool m_binaryOut = false;  // the server takes binary data from us
    bool m_binaryIn = false;   // the server sends binary data to us
    bool m_askedBinaryOut = true;
    bool m_askedBinaryIn = true;
    int m_achievedBaud = 0;
    QString m_refusal;
};
