/*
 * Builds the payloads of the information, parameter, tag and name-list requests and decodes the
 * matching replies. Each request's DoPacking puts a parameter-version byte first, lays its fields
 * out after it and hands the bytes to SetCmdData. Each reply's DoParse checks the length with
 * RequirePayload, records the version from byte 0 and reads its fields at fixed offsets. The 0x33
 * request and the 0x36 reply share NameFrameFields and the same frame layout. SplitNameEntry and
 * JoinNameEntry convert between a stored name-list text and its room and name.
 */
#include "link/InfoCommands.h"

#include "codepage/BusCodePage.h"
#include "link/Codecs.h"
#include "link/CommandPayload.h"
#include "link/SupplyVoltage.h"
#include "station/UserCode.h"

#include <exception>

void ParamVerRequest::DoPacking() {
    SetCmdData(QByteArray(1, ParamVer()));
}

void EmptyRequest::DoPacking() {
    SetCmdData(QByteArray());
}

// ---- 0x30 ----

void Request30WriteParams::DoPacking() {
    // Layout: byte 0 is the version, bytes 1-8 hold the four two-byte times, byte 9 the unlock
    // time, and bytes 10-13 the four digit fields; Reply31Info::ParseFixedPart reads the same
    // offsets back.
    QByteArray d(1, ParamVer());
    d += CheckedBcdBytes(m_params.monTime, 2);
    d += CheckedBcdBytes(m_params.cameraSwitchTime, 2);
    d += CheckedBcdBytes(m_params.waitTime, 2);
    d += CheckedBcdBytes(m_params.talkTime, 2);
    d += CheckedBcdBytes(m_params.unlockTime, 1);
    d += OffsetDigit(m_params.monSpeak);
    d += OffsetDigit(m_params.monUnlock);
    d += OffsetDigit(m_params.unlockRelay);
    d += OffsetDigit(m_params.ringNum);
    SetCmdData(d);
}

// ---- 0x31 ----

void Reply31Info::DoParse() {
    // Only byte 0 is needed to choose the length: version '1' needs 59 bytes (the 54 fixed bytes,
    // four reading bytes and the ring count), and any other version needs 54.
    RequirePayload(1);
    SetParamVer(CmdData().at(0));
    const bool withReadings = ParamVer() == '1';
    RequirePayload(withReadings ? kPayloadLenV1 : kPayloadLenV0);

    try {
        ParseFixedPart();
    } catch (const std::exception&) {
        // a non-decimal BCD byte: the fields not read yet keep their initial values
    }
    // Runs even when the fixed part stopped early, since it reads bytes 46-53 without any BCD
    // decoding.
    ParseSerial();

    if (withReadings) {
        const QByteArray& d = CmdData();
        // Bytes 54-55 give the standby reading and bytes 56-57 the working reading, each combined
        // from two bytes by Reading10Bit.
        const StationVoltages v = StationSupplyVoltages(Reading10Bit(d.at(54), d.at(55)),
                                                        Reading10Bit(d.at(56), d.at(57)));
        m_standbyVoltage = v.standby.ToDouble();
        m_workVoltage = v.work.ToDouble();
        m_params.ringNum = PayloadByte(58) - 0x30;
    } else {
        // Without readings, both voltages are -1.0 and the ring count is 0.
        m_standbyVoltage = -1.0;
        m_workVoltage = -1.0;
        m_params.ringNum = 0;
    }
}

// Offsets: 1-8 are the four two-byte times, 9 the unlock time, 10-12 digits stored as 0x30 plus
// the value, 13-27 the hardware version (15 bytes), 28-35 the software version (8) and 36-45 the
// model (10). An exception at any field leaves every later field untouched.
void Reply31Info::ParseFixedPart() {
    const QByteArray& d = CmdData();
    m_params.monTime = static_cast<int>(BcdBytesToInt(d.mid(1, 2)));
    m_params.cameraSwitchTime = static_cast<int>(BcdBytesToInt(d.mid(3, 2)));
    m_params.waitTime = static_cast<int>(BcdBytesToInt(d.mid(5, 2)));
    m_params.talkTime = static_cast<int>(BcdBytesToInt(d.mid(7, 2)));
    m_params.unlockTime = static_cast<int>(BcdBytesToInt(d.mid(9, 1)));
    m_params.monSpeak = PayloadByte(10) - 0x30;
    m_params.monUnlock = PayloadByte(11) - 0x30;
    m_params.unlockRelay = PayloadByte(12) - 0x30;
    m_hdVersion = TrimmedBusText(d.mid(13, 15));
    m_softVersion = TrimmedBusText(d.mid(28, 8));
    m_model = TrimmedBusText(d.mid(36, 10));
}

// Bytes 46 and 47 are each reduced by 0x30 and written as two digits, followed by the six bytes at
// 48-53: bytes 0x3C, 0x31 and "567890" give "1201567890".
void Reply31Info::ParseSerial() {
    const QByteArray& d = CmdData();
    // Kept as the station sends it, digits or not, trimmed of blanks and control characters: a
    // serial read as empty would make every station of such a kind look like the one in the
    // record, and none would be offered for upload.
    m_serial = TrimmedBusText(IntToZeroPadStr(PayloadByte(46) - 0x30, 2).toLatin1() +
                             IntToZeroPadStr(PayloadByte(47) - 0x30, 2).toLatin1() + d.mid(48, 6));
}

// ---- 0x32 ----

void Request32WriteSerial::DoPacking() {
    // Anything but exactly ten ASCII digits, such as "12345 7890" or eleven digits, throws before
    // SetCmdData is reached.
    if (m_serial.size() != 10)
        throw PayloadError("serial number must have 10 digits");
    for (QChar c : m_serial) {
        if (c < u'0' || c > u'9')
            throw PayloadError("serial number must have 10 digits");
    }
    QByteArray d(1, ParamVer());
    // Digits 1-2 and 3-4 go out as numbers through OffsetDigit and digits 5-10 as text:
    // "1234567890" gives OffsetDigit(12), OffsetDigit(34) and then "567890", the layout that
    // ParseSerial reads.
    d += OffsetDigit(m_serial.mid(0, 2).toInt());
    d += OffsetDigit(m_serial.mid(2, 2).toInt());
    d += m_serial.mid(4, 6).toLatin1();
    SetCmdData(d);
}

// ---- 0x33 ----

void Request33WriteNameFrame::DoPacking() {
    // Byte 0 is the version, byte 1 the frame type, then the type's content; an unknown type sends
    // these two bytes alone.
    QByteArray d(1, ParamVer());
    d += m_frameType;
    switch (m_frameType) {
        case NameFrameType::ProjectName:
            d += BusText(m_projectName, kTagMaxBytes);
            break;
        case NameFrameType::DeviceName:
            d += BusText(m_deviceName, kTagMaxBytes);
            break;
        case NameFrameType::ButtonMap: {
            // exactly 10 configuration bytes then exactly 34 map bytes, where the reader
            // of the 0x36 reply expects them
            QByteArray type = m_mapType.left(kMapTypeLen);
            // A short configuration text is filled with '#' and a long one is cut, so the map
            // always starts at payload byte 12: "ABC" becomes "ABC#######".
            while (type.size() < kMapTypeLen)
                type += '#';
            QByteArray map = m_mapStr.left(kMapStrLen);
            // An unused map byte is 0xFF, the same filler that Reply36NameFrame uses for a short
            // map.
            while (map.size() < kMapStrLen)
                map += char(0xFF);
            d += type + map;
            break;
        }
        case NameFrameType::NameEntry:
            // The address byte precedes the name text, matching byte 2 and bytes 3 onward in
            // Reply36NameFrame.
            d += BusAddrDigit(m_nameListAddr);
            d += BusText(m_nameStr, kNameEntryMaxBytes);
            break;
        default:
            break;
    }
    SetCmdData(d);
}

// ---- 0x34 ----

void Reply34NameIndex::DoParse() {
    // Byte 0 is the version and bytes 1-5 the index bitmaps; any bytes after 5 are ignored.
    RequirePayload(6);
    SetParamVer(CmdData().at(0));
    m_frames = CmdData().mid(1, 5);
}

bool Reply34NameIndex::HasNameEntry(int addr) const {
    // Each index byte covers seven bus codes in bits 0-6, so the five bytes cover codes 0 to 34:
    // code 9 is bit 2 of byte 1 (9 / 7 = 1, 9 % 7 = 2). Negative codes and codes of 35 or more
    // report no entry.
    addr = UserCodeOnBus(addr);
    if (addr < 0 || addr / 7 >= m_frames.size())
        return false;
    return (static_cast<quint8>(m_frames.at(addr / 7)) >> (addr % 7)) & 1;
}

// ---- 0x36 ----

void Request36ReadNameFrame::DoPacking() {
    // Only the version, the frame type and one address byte are sent, whatever the frame type.
    QByteArray d(1, ParamVer());
    d += m_frameType;
    // 161 (no address) goes out as 0xD1; name-list address 32 as 0x30
    d += BusAddrDigit(m_nameListAddr);
    SetCmdData(d);
}

// Defaults that DoParse keeps when a button-map frame has 44 bytes or fewer.
Reply36NameFrame::Reply36NameFrame()
    : NameFrameFields(0, QByteArray(kMapTypeLen, '0'), QByteArray(kMapStrLen, char(0xFF))) {}

void Reply36NameFrame::DoParse() {
    RequirePayload(2);
    const QByteArray& d = CmdData();
    SetParamVer(d.at(0));
    m_frameType = d.at(1);
    switch (m_frameType) {
        case NameFrameType::ProjectName:
            m_projectName = AnsiToUnicodeStr(d.mid(2));
            break;
        case NameFrameType::DeviceName:
            m_deviceName = AnsiToUnicodeStr(d.mid(2));
            break;
        case NameFrameType::ButtonMap:
            // The payload must be longer than 44 bytes to reach byte 12, where the map starts: a
            // 45-byte payload yields a 33-byte map, padded with one 0xFF.
            if (d.size() > 44) {
                m_mapType = d.mid(2, kMapTypeLen);
                // keep the map exactly 34 bytes long: a short one is filled with "no button"
                const QByteArray map = d.mid(12, kMapStrLen);
                m_mapStr = map + QByteArray(kMapStrLen - map.size(), char(0xFF));
            }
            break;
        case NameFrameType::NameEntry:
            // Byte 2 is the address plus 0x30, and the name runs to the end of the payload.
            m_nameListAddr = static_cast<quint8>(PayloadByte(2) - 0x30);
            m_nameStr = AnsiToUnicodeStr(d.mid(3));
            break;
        default:
            break;
    }
}

// ---- 0x37 ----

void Reply37Model::DoParse() {
    RequirePayload(1);
    SetParamVer(CmdData().at(0));
    // The model is the ten bytes after the version; a shorter reply gives a shorter text.
    m_model = TrimmedBusText(CmdData().mid(1, 10));
}

// ---- name entries ----

NameEntryParts SplitNameEntry(const QString& entry) {
    // The first ']' ends the room, and a leading '[' is dropped: "[101]Smith" gives room "101" and
    // name "Smith", "101]Smith" also gives room "101", and a text without ']' is all name.
    const qsizetype close = entry.indexOf(u']');
    if (close < 0)
        return {QString(), entry};
    const qsizetype open = entry.startsWith(u'[') ? 1 : 0;
    return {entry.mid(open, close - open), entry.mid(close + 1)};
}

QString JoinNameEntry(const QString& room, const QString& name) {
    // SplitNameEntry returns the same room and name when the room is non-empty and contains no
    // ']'.
    return room.isEmpty() ? name : u'[' + room + u']' + name;
}
