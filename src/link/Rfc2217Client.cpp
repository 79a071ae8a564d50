/*
 * Carries out the client side of RFC 2217: Start gives the opening offers, Feed splits received
 * bytes into bus data and Telnet commands and answers each command through Handle, and Encode
 * prepares outgoing bus bytes. The line settings go out once, on the server's first DO for the
 * serial-port option while negotiating. The server's answer to the set-rate command moves the
 * state to Ready, while a DONT for the option marks it Refused.
 */
#include "link/Rfc2217Client.h"

using namespace telnet;

// The asked flags start true, so the server's DO BINARY and WILL BINARY that answer these offers
// are taken without a second offer.
QByteArray Rfc2217Client::Start() {
    return Negotiation(kWill, kOptComPort) + Negotiation(kWill, kOptBinary) +
           Negotiation(kDo, kOptBinary);
}

namespace {

QByteArray ComPortCommand(quint8 command, const QByteArray& value) {
    return Subnegotiation(kOptComPort, QByteArray(1, char(command)) + value);
}

}  // namespace

QByteArray Rfc2217Client::LineSettings() const {
    return ComPortCommand(kCpSetBaudRate, BaudBytes(quint32(m_baud))) +
           ComPortCommand(kCpSetDataSize, QByteArray(1, char(8))) +
           ComPortCommand(kCpSetParity, QByteArray(1, char(kParityNone))) +
           ComPortCommand(kCpSetStopSize, QByteArray(1, char(kStopBitsOne)));
}

void Rfc2217Client::Feed(const char* bytes, qsizetype count, QByteArray& data, QByteArray& reply) {
    std::vector<Command> commands;
    // Commands change how the following bytes are read (binary or not): one at a time.
    qsizetype done = 0;
    while (done < count) {
        // Cleared each round so that every command is handled exactly once, before the next byte
        // is parsed.
        commands.clear();
        qsizetype step = 1;
        m_parser.Feed(bytes + done, step, data, commands);
        done += step;
        for (const Command& command : commands) {
            Handle(command, reply);
        }
    }
}

QByteArray Rfc2217Client::Encode(const QByteArray& data) const {
    return EscapeData(data, m_binaryOut);
}

void Rfc2217Client::Handle(const Command& command, QByteArray& reply) {
    switch (command.verb) {
        case kDo:
            if (command.option == kOptComPort) {
                // m_settingsSent keeps a repeated DO from sending the settings twice; once Ready
                // or Refused, no settings go out.
                if (!m_settingsSent && m_state == State::Negotiating) {
                    m_settingsSent = true;
                    reply += LineSettings();
                }
            } else if (command.option == kOptBinary) {
                // A DO answering our own WILL only clears the asked flag; an unasked DO is
                // confirmed with WILL, unless binary output is already on.
                if (!m_binaryOut && !m_askedBinaryOut) {
                    reply += Negotiation(kWill, kOptBinary);
                }
                m_binaryOut = true;
                m_askedBinaryOut = false;
            } else {
                // Any other option the server asks us to perform is declined.
                reply += Negotiation(kWont, command.option);
            }
            break;
        case kDont:
            if (command.option == kOptComPort) {
                m_state = State::Refused;
                m_refusal = QStringLiteral(
                    "the server refused the serial-port option of RFC 2217 "
                    "(use a tcp:// address for a raw TCP port)");
            } else if (command.option == kOptBinary) {
                if (m_binaryOut && !m_askedBinaryOut) {
                    reply += Negotiation(kWont, kOptBinary);
                }
                m_binaryOut = false;
                m_askedBinaryOut = false;
            }
            break;
        case kWill:
            if (command.option == kOptBinary || command.option == kOptSuppressGoAhead) {
                // For binary, the first WILL answers our DO and needs no reply; SUPPRESS-GO-AHEAD
                // is always answered with DO.
                const bool asked = command.option == kOptBinary && m_askedBinaryIn;
                const bool already = command.option == kOptBinary && m_binaryIn;
                if (!asked && !already) {
                    reply += Negotiation(kDo, command.option);
                }
                if (command.option == kOptBinary) {
                    m_binaryIn = true;
                    m_askedBinaryIn = false;
                    m_parser.SetBinary(true);
                }
            } else {
                // Echo above all: the bus bytes must never come back.
                reply += Negotiation(kDont, command.option);
            }
            break;
        case kWont:
            if (command.option == kOptBinary) {
                if (m_binaryIn && !m_askedBinaryIn) {
                    reply += Negotiation(kDont, kOptBinary);
                }
                m_binaryIn = false;
                m_askedBinaryIn = false;
                m_parser.SetBinary(false);
            }
            break;
        case kSb:
            // Only the server's answer to set-rate counts, coded as the client command plus
            // kServerOffset; an empty sub-negotiation is ignored, and after Refused the state
            // stays as it is.
            if (command.option == kOptComPort && !command.sub.isEmpty() &&
                quint8(command.sub.at(0)) == kCpSetBaudRate + kServerOffset) {
                m_achievedBaud = int(BaudFromBytes(command.sub.mid(1)));
                if (m_state == State::Negotiating) {
                    m_state = State::Ready;
                }
            }
            break;
        default:
            break;
    }
}
