#pragma once
// Telnet framing as a serial device server speaks it (RFC 854/855) with the serial-port
// option of RFC 2217: the command bytes, a stream parser that separates data from commands,
// and the escaping of data on the way out. Both ends use it: the network port (client) and
// the simulated station's listener (server).

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace telnet {

constexpr quint8 kSe = 240;  // end of subnegotiation
constexpr quint8 kNop = 241;
constexpr quint8 kSb = 250;  // subnegotiation
constexpr quint8 kWill = 251;
constexpr quint8 kWont = 252;
constexpr quint8 kDo = 253;
constexpr quint8 kDont = 254;
constexpr quint8 kIac = 255;  // "interpret as command"; doubled in data

constexpr quint8 kOptBinary = 0;
constexpr quint8 kOptEcho = 1;
constexpr quint8 kOptSuppressGoAhead = 3;
constexpr quint8 kOptComPort = 44;

// Serial-port option commands, client to server; the server answers with the same number
// plus kServerOffset.
constexpr quint8 kCpSetBaudRate = 1;
constexpr quint8 kCpSetDataSize = 2;
constexpr quint8 kCpSetParity = 3;
constexpr quint8 kCpSetStopSize = 4;
constexpr quint8 kCpPurgeData = 12;
constexpr quint8 kServerOffset = 100;
constexpr quint8 kParityNone = 1;
constexpr quint8 kStopBitsOne = 1;

// One command found in the stream: a negotiation (verb kWill/kWont/kDo/kDont with its option)
// or a subnegotiation (verb kSb, option and the unescaped bytes between it and IAC SE).
// Other commands (NOP, go-ahead, data mark...) carry nothing the bus needs and are dropped.
struct Command {
    quint8 verb = 0;
    quint8 option = 0;
    QByteArray sub;
};

class Parser {
public:
    // Without the binary option in the receiving direction a CR is sent as CR NUL; the NUL
    // is then dropped here.
    void SetBinary(bool binary) { m_binary = binary; }
    // Appends the data bytes to `data` and the commands to `commands`. Commands split over
    // several calls are put together.
    void Feed(const char* bytes, qsizetype count, QByteArray& data, std::vector<Command>& commands);

private:
    enum class State { Data, Cr, Iac, Option, Sub, SubIac };
    State m_state = State::Data;
    quint8 m_verb = 0;
    Command m_sub;
    bool m_binary = false;
};

// Data for the wire: IAC doubled and, without the binary option, CR sent as CR NUL.
QByteArray EscapeData(const QByteArray& data, bool binary);
// IAC <verb> <option>.
QByteArray Negotiation(quint8 verb, quint8 option);
// IAC SB <option> <payload with IAC doubled> IAC SE.
QByteArray Subnegotiation(quint8 option, const QByteArray& payload);
// The 4 bytes of a baud rate in a serial-port command (network order).
QByteArray BaudBytes(quint32 baud);
quint32 BaudFromBytes(const QByteArray& bytes);

}  // namespace telnet
