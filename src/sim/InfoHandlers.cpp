// 0x30..0x38: parameters, identification, tags, panel configuration, button map, name list.

#include "link/Codecs.h"
#include "sim/StationHandlers.h"

#include <stdexcept>

namespace {

using namespace simwire;

constexpr int kTagBytes = 20;    // storage of the project and device name
constexpr int kNameBytes = 20;   // storage of one name-list entry
constexpr int kPanelBytes = 10;  // the panel configuration text as the station returns it
// Frame type characters sent in P1 of 0x33 and 0x36.
constexpr char kFrameProject = '0';
constexpr char kFrameDevice = '1';
constexpr char kFramePanel = '2';
constexpr char kFrameName = '3';

// Throws, so WriteParams's catch turns a non-digit into a refusal: '7' gives 7, ':' throws.
int OffsetDigit(const QByteArray& payload, int at) {
    const int v = quint8(payload.at(at)) - 0x30;
    if (v < 0 || v > 9) {
        throw std::runtime_error("not a digit");
    }
    return v;
}

// Clamps before encoding, so 150 in one byte is sent as 99 and negative values as 0; any size
// other than 1 uses the 9999 limit.
QByteArray Bcd(int value, int bytes) {
    const int max = bytes == 1 ? 99 : 9999;
    return IntToBcdBytes(qBound(0, value, max), bytes);
}

HandlerOutcome WriteParams(const QByteArray& p, HandlerContext& ctx) {
    // At least: the command byte, four 2-byte BCD times, one BCD byte and three digit characters.
    // A 14th byte sets ringNum; without it ringNum keeps its value.
    if (p.size() < 13) {
        return HandlerOutcome::Refused();
    }
    try {
        // Fields are decoded into a copy, so a failure in any field leaves the stored parameters
        // unchanged.
        StationParams v = ctx.state.params;
        v.monTime = int(BcdBytesToInt(p.mid(1, 2)));
        v.cameraSwitchTime = int(BcdBytesToInt(p.mid(3, 2)));
        v.waitTime = int(BcdBytesToInt(p.mid(5, 2)));
        v.talkTime = int(BcdBytesToInt(p.mid(7, 2)));
        v.unlockTime = int(BcdBytesToInt(p.mid(9, 1)));
        v.monSpeak = OffsetDigit(p, 10);
        v.monUnlock = OffsetDigit(p, 11);
        v.unlockRelay = OffsetDigit(p, 12);
        if (p.size() > 13) {
            v.ringNum = OffsetDigit(p, 13);
        }
        ctx.state.params = v;
    } catch (const std::exception&) {
        return HandlerOutcome::Refused();
    }
    return HandlerOutcome::NoReply();
}

// The first two digit pairs are each sent as one Digit byte and the last six as text: "1217123456"
// gives Digit(12), Digit(17), "123456". A pair that is not a number is sent as 0.
QByteArray SerialBytes(const QByteArray& serial) {
    const QByteArray s = Fixed(serial, 10, '0');
    bool ok1 = false;
    bool ok2 = false;
    const int part1 = s.left(2).toInt(&ok1);
    const int part2 = s.mid(2, 2).toInt(&ok2);
    QByteArray out;
    out.append(Digit(ok1 ? part1 : 0));
    out.append(Digit(ok2 ? part2 : 0));
    out.append(s.mid(4, 6));
    return out;
}

HandlerOutcome ReadInfo(const QByteArray&, HandlerContext& ctx) {
    const DeviceState& s = ctx.state;
    const StationParams& v = s.params;
    QByteArray r;
    // Any version character other than '0' is reported as '1'.
    r.append(s.paramVersion == '0' ? '0' : '1');
    r += Bcd(v.monTime, 2) + Bcd(v.cameraSwitchTime, 2) + Bcd(v.waitTime, 2) + Bcd(v.talkTime, 2) +
         Bcd(v.unlockTime, 1);
    r.append(Digit(qBound(0, v.monSpeak, 9)));
    r.append(Digit(qBound(0, v.monUnlock, 9)));
    r.append(Digit(qBound(0, v.unlockRelay, 9)));
    r += Fixed(s.hardwareVersion, 15) + Fixed(s.softwareVersion, 8) + Fixed(s.model, 10);
    r += SerialBytes(s.serial);
    // Version '1' adds the two supply readings and the ring count; '0' stops after the serial.
    if (s.paramVersion != '0') {
        r += Reading(s.standbyReading) + Reading(s.workReading);
        r.append(Digit(qBound(0, v.ringNum, 9)));
    }
    return HandlerOutcome::Reply(r);
}

HandlerOutcome WriteSerial(const QByteArray& p, HandlerContext& ctx) {
    if (p.size() < 9) {
        return HandlerOutcome::Refused();
    }
    // This reverses SerialBytes: each pair is one byte minus '0', so 0x3C gives 12, stored as
    // "12". Bytes below '0' are refused.
    const int part1 = quint8(p.at(1)) - 0x30;
    const int part2 = quint8(p.at(2)) - 0x30;
    if (part1 < 0 || part1 > 99 || part2 < 0 || part2 > 99) {
        return HandlerOutcome::Refused();
    }
    // The remaining six bytes are stored as they arrive, without a digit check.
    ctx.state.serial = IntToZeroPadAnsi(part1, 2) + IntToZeroPadAnsi(part2, 2) + p.mid(3, 6);
    return HandlerOutcome::NoReply();
}

HandlerOutcome WriteFrame(const QByteArray& p, HandlerContext& ctx) {
    if (p.size() < 2) {
        return HandlerOutcome::Refused();
    }
    DeviceState& s = ctx.state;
    switch (p.at(1)) {
        case kFrameProject:
            // Up to 20 bytes are kept; a shorter payload stores only what it has.
            s.projectName = p.mid(2, kTagBytes);
            return HandlerOutcome::NoReply();
        case kFrameDevice:
            s.deviceName = p.mid(2, kTagBytes);
            return HandlerOutcome::NoReply();
        case kFramePanel: {
            // The panel text is 10 characters in practice; a longer one is sent whole, so
            // the map is taken from the end.
            if (p.size() < 2 + kPanelBytes + DeviceState::kMapBytes) {
                return HandlerOutcome::Refused();
            }
            // A 46-byte payload is 2 header bytes, a 10-byte panel text and the 34-byte map; a
            // 48-byte one stores a 12-byte panel text.
            const int panelLen = int(p.size()) - 2 - DeviceState::kMapBytes;
            s.panelString = p.mid(2, panelLen);
            s.buttonMap = p.right(DeviceState::kMapBytes);
            return HandlerOutcome::NoReply();
        }
        case kFrameName: {
            if (p.size() < 3) {
                return HandlerOutcome::Refused();
            }
            const int address = AddressFromByte(quint8(p.at(2)));
            if (address < 0) {
                return HandlerOutcome::Refused();
            }
            // Stored as sent, up to 20 bytes; an empty entry counts as absent for 0x34.
            s.Name(address) = p.mid(3, kNameBytes);
            return HandlerOutcome::NoReply();
        }
        default:
            return HandlerOutcome::Refused();
    }
}

HandlerOutcome ReadPresence(const QByteArray&, HandlerContext& ctx) {
    // 5 bytes of 7 bits each: bit b goes to byte b / 7, bit b % 7, so bit 9 sets bit 2 of byte 1.
    // The top bit of each byte stays clear.
    QByteArray bits(5, '\0');
    for (int a = 1; a <= DeviceState::kNameEntries; ++a) {
        if (!ctx.state.Name(a).isEmpty()) {
            const int bit = UserCodeOnBus(a);
            bits[bit / 7] = char(bits.at(bit / 7) | (1 << (bit % 7)));
        }
    }
    return HandlerOutcome::Reply(QByteArray("0") + bits);
}

HandlerOutcome StartNameDownload(const QByteArray&, HandlerContext& ctx) {
    // Empties the whole list, so after the following name frames, addresses that were not sent
    // stay empty.
    for (QByteArray& name : ctx.state.names) {
        name.clear();
    }
    return HandlerOutcome::NoReply();
}

HandlerOutcome ReadFrame(const QByteArray& p, HandlerContext& ctx) {
    // Three bytes are required even for frame types that do not read P2.
    if (p.size() < 3) {
        return HandlerOutcome::Refused();
    }
    const DeviceState& s = ctx.state;
    const char type = p.at(1);
    QByteArray r = QByteArray("0") + type;
    switch (type) {
        case kFrameProject:
            return HandlerOutcome::Reply(r + s.projectName);
        case kFrameDevice:
            return HandlerOutcome::Reply(r + s.deviceName);
        case kFramePanel:
            // The panel text and map are fitted to 10 and 34 bytes, with '#' and 0xFF as filler.
            return HandlerOutcome::Reply(r + Fixed(s.panelString, kPanelBytes, '#') +
                                         Fixed(s.buttonMap, DeviceState::kMapBytes, char(0xFF)));
        case kFrameName: {
            const int address = AddressFromByte(quint8(p.at(2)));
            if (address < 0) {
                return HandlerOutcome::Refused();
            }
            // A name reply echoes the address byte, then the stored bytes unpadded.
            r.append(AddressByte(address));
            return HandlerOutcome::Reply(r + s.Name(address));
        }
        default:
            return HandlerOutcome::Refused();
    }
}

HandlerOutcome ReadModel(const QByteArray&, HandlerContext& ctx) {
    return HandlerOutcome::Reply(QByteArray("0") + Fixed(ctx.state.model, 10));
}

HandlerOutcome UpdateAll(const QByteArray&, HandlerContext& ctx) {
    // Only counted, so a check can see how often it arrived; nothing else changes.
    ++ctx.state.updateAllCount;
    return HandlerOutcome::NoReply();
}

}  // namespace

void RegisterInfoHandlers(HandlerRegistry& registry) {
    registry.Add(0x30, WriteParams);
    registry.Add(0x31, ReadInfo);
    registry.Add(0x32, WriteSerial);
    registry.Add(0x33, WriteFrame);
    registry.Add(0x34, ReadPresence);
    registry.Add(0x35, StartNameDownload);
    registry.Add(0x36, ReadFrame);
    registry.Add(0x37, ReadModel);
    registry.Add(0x38, UpdateAll);
}
