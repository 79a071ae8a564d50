/*
 * Implements the byte-level Telnet layer: Parser::Feed is a state machine whose state stays in the
 * Parser between calls, so a command cut anywhere in the stream is finished on a later call, while
 * the free functions build outgoing bytes. Data bytes go to the caller's buffer and finished
 * negotiations and subnegotiations to the caller's command list, each in stream order. EscapeData
 * adds what Feed removes, and Subnegotiation uses it in binary mode so payload CRs are not padded.
 */
#include "link/Telnet.h"

namespace telnet {

namespace {
constexpr char kCr = '\r';
// A subnegotiation longer than this is nobody's serial-port command: the rest is dropped.
constexpr qsizetype kMaxSubLength = 64;
}  // namespace

void Parser::Feed(const char* bytes, qsizetype count, QByteArray& data,
                  std::vector<Command>& commands) {
    for (qsizetype i = 0; i < count; ++i) {
        const quint8 byte = quint8(bytes[i]);
        switch (m_state) {
            // Entered only after a CR outside binary mode; a NUL here is swallowed and any other
            // byte is handled as ordinary data, so CR LF keeps both bytes.
            case State::Cr:
                m_state = State::Data;
                if (byte == 0) {
                    break;  // CR NUL stands for CR
                }
                [[fallthrough]];
            case State::Data:
                // IAC is not appended here; the next byte decides whether it was an escaped 0xFF
                // or the start of a command.
                if (byte == kIac) {
                    m_state = State::Iac;
                } else {
                    data.append(char(byte));
                    if (!m_binary && byte == quint8(kCr)) {
                        m_state = State::Cr;
                    }
                }
                break;
            case State::Iac:
                // IAC IAC is one literal 0xFF data byte, the escape EscapeData produces.
                if (byte == kIac) {
                    data.append(char(kIac));
                    m_state = State::Data;
                } else if (byte >= kWill && byte <= kDont) {
                    m_verb = byte;
                    m_state = State::Option;
                } else if (byte == kSb) {
                    m_verb = kSb;
                    m_state = State::Option;
                } else {
                    m_state = State::Data;  // NOP, GA, DM, ...
                }
                break;
            case State::Option:
                // The byte after SB is the option number; the payload starts with the byte after
                // it.
                if (m_verb == kSb) {
                    m_sub = Command{kSb, byte, {}};
                    m_state = State::Sub;
                } else {
                    commands.push_back(Command{m_verb, byte, {}});
                    m_state = State::Data;
                }
                break;
            case State::Sub:
                if (byte == kIac) {
                    m_state = State::SubIac;
                } else if (m_sub.sub.size() < kMaxSubLength) {
                    m_sub.sub.append(char(byte));
                }
                break;
            case State::SubIac:
                if (byte == kIac) {
                    // An escaped 0xFF in the payload counts against the same 64-byte limit.
                    if (m_sub.sub.size() < kMaxSubLength) {
                        m_sub.sub.append(char(kIac));
                    }
                    m_state = State::Sub;
                } else {
                    // IAC SE ends it; any other command ends it as well (a broken peer).
                    commands.push_back(m_sub);
                    // m_sub is reset so the next subnegotiation starts empty; the byte after IAC,
                    // SE or not, is consumed here and not interpreted.
                    m_sub = Command{};
                    m_state = State::Data;
                }
                break;
        }
    }
}

QByteArray EscapeData(const QByteArray& data, bool binary) {
    QByteArray out;
    out.reserve(data.size() + 8);
    for (const char c : data) {
        out.append(c);
        if (quint8(c) == kIac) {
            out.append(c);
        } else if (!binary && c == kCr) {
            out.append('\0');
        }
    }
    return out;
}

QByteArray Negotiation(quint8 verb, quint8 option) {
    QByteArray out;
    out.append(char(kIac)).append(char(verb)).append(char(option));
    return out;
}

QByteArray Subnegotiation(quint8 option, const QByteArray& payload) {
    QByteArray out;
    out.append(char(kIac)).append(char(kSb)).append(char(option));
    // Binary mode here: inside a subnegotiation only IAC is doubled, matching Feed's Sub state,
    // which drops nothing after CR.
    out.append(EscapeData(payload, true));
    out.append(char(kIac)).append(char(kSe));
    return out;
}

QByteArray BaudBytes(quint32 baud) {
    QByteArray out;
    // Most significant byte first: 9615 is 0x0000258F and comes out as 00 00 25 8F.
    out.append(char(baud >> 24))
        .append(char(baud >> 16))
        .append(char(baud >> 8))
        .append(char(baud));
    return out;
}

quint32 BaudFromBytes(const QByteArray& bytes) {
    // Fewer than 4 bytes give 0; bytes after the fourth are ignored.
    if (bytes.size() < 4) {
        return 0;
    }
    return (quint32(quint8(bytes.at(0))) << 24) | (quint32(quint8(bytes.at(1))) << 16) |
           (quint32(quint8(bytes.at(2))) << 8) | quint32(quint8(bytes.at(3)));
}

}  // namespace telnet
