/*
 * Packs the requests and parses the replies of the information, parameter, tag and name-list
 * commands. Every request except TEmptyPayloadCmd builds its payload in DoPacking with the
 * parameter version as its first byte. Every reply's DoParse checks the length with RequirePayload
 * before reading fields at fixed offsets. Numbers travel as BCD bytes or as single bytes offset by
 * 0x30, and text goes through the bus code-page helpers. Name-list entries are held as one
 * "[room]name" string, handled by SplitNameEntry and JoinNameEntry.
 */
#include "InfoCmds.h"

#include "BusCodePage.h"
#include "CmdPayload.h"
#include "Codecs.h"
#include "SupplyVoltage.h"

#include <exception>

void TParamVerOnlyCmd::DoPacking() {
    SetCmdData(QByteArray(1, ParamVer()));
}

void TEmptyPayloadCmd::DoPacking() {
    SetCmdData(QByteArray());
}

// ---- 0x30 ----

void TDeviceCmd_30_S::DoPacking() {
    // One version byte, four 2-byte times, a 1-byte unlock time and four single digits make the 14
    // bytes.
    QByteArray d(1, ParamVer());
    d += CheckedBcdBytes(FMonTime, 2);
    d += CheckedBcdBytes(FCameraSwitchTime, 2);
    d += CheckedBcdBytes(FWaitTime, 2);
    d += CheckedBcdBytes(FTalkTime, 2);
    d += CheckedBcdBytes(FUnlockTime, 1);
    d += OffsetDigit(FMonSpeak);
    d += OffsetDigit(FMonUnLock);
    d += OffsetDigit(FUnlockRelay);
    d += OffsetDigit(FRingNum);
    SetCmdData(d);
}

// ---- 0x31 ----

void TDeviceCmd_31_R::DoParse() {
    // The version is read first because it sets the required length: '1' needs 59 bytes with
    // readings and ring count, any other version 54.
    RequirePayload(1);
    SetParamVer(CmdData().at(0));
    const bool withReadings = ParamVer() == '1';
    RequirePayload(withReadings ? kPayloadLenV1 : kPayloadLenV0);

    try {
        ParseFixedPart();
    } catch (const std::exception&) {
        // a non-decimal BCD byte: the fields not read yet keep their initial values
    }
    // Read even when the fixed part stopped early, since bytes 46 to 53 lie inside the length
    // already required.
    ParseSerial();

    if (withReadings) {
        const QByteArray& d = CmdData();
        // Bytes 54 to 57 form two 10-bit readings, which StationSupplyVoltages turns into the
        // standby and working voltages.
        const StationVoltages v = StationSupplyVoltages(Reading10Bit(d.at(54), d.at(55)),
                                                        Reading10Bit(d.at(56), d.at(57)));
        FStandbyVoltage = v.standby.ToDouble();
        FWorkVoltage = v.work.ToDouble();
        // An offset digit: byte '3' gives 3.
        FRingNum = PayloadByte(58) - 0x30;
    } else {
        // -1.0 marks a reply without readings.
        FStandbyVoltage = -1.0;
        FWorkVoltage = -1.0;
        FRingNum = 0;
    }
}

void TDeviceCmd_31_R::ParseFixedPart() {
    const QByteArray& d = CmdData();
    // After the version byte come the times at offsets 1 to 9, three digits at 10 to 12, and texts
    // of 15, 8 and 10 bytes at 13, 28 and 36.
    FMonTime = static_cast<int>(BcdBytesToInt(d.mid(1, 2)));
    FCameraSwitchTime = static_cast<int>(BcdBytesToInt(d.mid(3, 2)));
    FWaitTime = static_cast<int>(BcdBytesToInt(d.mid(5, 2)));
    FTalkTime = static_cast<int>(BcdBytesToInt(d.mid(7, 2)));
    FUnlockTime = static_cast<int>(BcdBytesToInt(d.mid(9, 1)));
    FMonSpeak = PayloadByte(10) - 0x30;
    FMonUnLock = PayloadByte(11) - 0x30;
    FUnlockRelay = PayloadByte(12) - 0x30;
    FHDVersion = TrimmedBusText(d.mid(13, 15));
    FSoftVersion = TrimmedBusText(d.mid(28, 8));
    FModal = TrimmedBusText(d.mid(36, 10));
}

void TDeviceCmd_31_R::ParseSerial() {
    const QByteArray& d = CmdData();
    // Kept as the station sends it, digits or not, trimmed of blanks and control characters: a
    // serial read as empty would make every station of such a kind look like the one in the
    // record, and none would be offered for upload.
    FSerial = TrimmedBusText(IntToZeroPadStr(PayloadByte(46) - 0x30, 2).toLatin1() +
                             IntToZeroPadStr(PayloadByte(47) - 0x30, 2).toLatin1() + d.mid(48, 6));
}

// ---- 0x32 ----

void TDeviceCmd_32_S::DoPacking() {
    // Checked before packing, so a bad serial throws instead of going out; "1234567890" becomes 12
    // and 34 as one OffsetDigit byte each, then "567890", making 9 bytes with the version.
    if (FSerial.size() != 10)
        throw TCmdPayloadError("serial number must have 10 digits");
    for (QChar c : FSerial) {
        if (c < u'0' || c > u'9')
            throw TCmdPayloadError("serial number must have 10 digits");
    }
    QByteArray d(1, ParamVer());
    d += OffsetDigit(FSerial.mid(0, 2).toInt());
    d += OffsetDigit(FSerial.mid(2, 2).toInt());
    d += FSerial.mid(4, 6).toLatin1();
    SetCmdData(d);
}

// ---- 0x33 ----

void TDeviceCmd_33_S::DoPacking() {
    QByteArray d(1, ParamVer());
    // The frame type byte decides which field follows it.
    d += FFrameType;
    switch (FFrameType) {
        case NameFrameType::ProjectName:
            d += BusText(FProjectName);
            break;
        case NameFrameType::DeviceName:
            d += BusText(FDeviceName);
            break;
        case NameFrameType::ButtonMap: {
            // exactly 10 configuration bytes then exactly 34 map bytes, where the reader
            // of the 0x36 reply expects them
            QByteArray type = FMapType.left(kMapTypeLen);
            // Truncated and then padded ('#' for the type, 0xFF for the map), so a button-map
            // payload is always 2 + 10 + 34 = 46 bytes.
            while (type.size() < kMapTypeLen)
                type += '#';
            QByteArray map = FMapStr.left(kMapStrLen);
            while (map.size() < kMapStrLen)
                map += char(0xFF);
            d += type + map;
            break;
        }
        case NameFrameType::NameEntry:
            d += BusAddrDigit(FNameListAddr);
            d += BusText(FNameStr, kNameEntryMaxBytes);
            break;
        // Unknown types send only the version and the type.
        default:
            break;
    }
    SetCmdData(d);
}

// ---- 0x34 ----

void TDeviceCmd_34_R::DoParse() {
    RequirePayload(6);
    SetParamVer(CmdData().at(0));
    FFrames = CmdData().mid(1, 5);
}

bool TDeviceCmd_34_R::HasNameEntry(int addr) const {
    // The five bytes each hold seven addresses in their low bits: address 9 is bit 2 of byte 1,
    // and 32 becomes bit 0 of byte 0. Negative addresses and addresses from 35 up give false.
    if (addr == 32)
        addr = 0;
    if (addr < 0 || addr / 7 >= FFrames.size())
        return false;
    return (static_cast<quint8>(FFrames.at(addr / 7)) >> (addr % 7)) & 1;
}

// ---- 0x36 ----

void TDeviceCmd_36_S::DoPacking() {
    QByteArray d(1, ParamVer());
    d += FFrameType;
    // 161 (no address) goes out as 0xD1; name-list address 32 as 0x30
    d += BusAddrDigit(FNameListAddr);
    SetCmdData(d);
}

TDeviceCmd_36_R::TDeviceCmd_36_R()
    : TNameFrameFields(0, QByteArray(kMapTypeLen, '0'), QByteArray(kMapStrLen, char(0xFF))) {}

void TDeviceCmd_36_R::DoParse() {
    RequirePayload(2);
    const QByteArray& d = CmdData();
    SetParamVer(d.at(0));
    FFrameType = d.at(1);
    switch (FFrameType) {
        case NameFrameType::ProjectName:
            FProjectName = AnsiToUnicodeStr(d.mid(2));
            break;
        case NameFrameType::DeviceName:
            FDeviceName = AnsiToUnicodeStr(d.mid(2));
            break;
        case NameFrameType::ButtonMap:
            // Only a payload of at least 45 bytes replaces the defaults; at exactly 45 bytes the
            // map has 33 bytes and gets one 0xFF added.
            if (d.size() > 44) {
                FMapType = d.mid(2, kMapTypeLen);
                // keep the map exactly 34 bytes long: a short one is filled with "no button"
                const QByteArray map = d.mid(12, kMapStrLen);
                FMapStr = map + QByteArray(kMapStrLen - map.size(), char(0xFF));
            }
            break;
        case NameFrameType::NameEntry:
            // The address byte is offset by 0x30: 0x30 gives address 0.
            FNameListAddr = static_cast<quint8>(PayloadByte(2) - 0x30);
            FNameStr = AnsiToUnicodeStr(d.mid(3));
            break;
        default:
            break;
    }
}

// ---- 0x37 ----

void TDeviceCmd_37_R::DoParse() {
    RequirePayload(1);
    SetParamVer(CmdData().at(0));
    // mid returns fewer bytes, or none, on a short payload, so only the version byte is required.
    FModal = TrimmedBusText(CmdData().mid(1, 10));
}

// ---- name entries ----

NameEntryParts SplitNameEntry(const QString& entry) {
    const qsizetype close = entry.indexOf(u']');
    // Without ']' there is no room, and the whole string is the name.
    if (close < 0)
        return {QString(), entry};
    // The leading '[' is optional: "[12]Ann" and "12]Ann" both give room "12" and name "Ann".
    const qsizetype open = entry.startsWith(u'[') ? 1 : 0;
    return {entry.mid(open, close - open), entry.mid(close + 1)};
}

QString JoinNameEntry(const QString& room, const QString& name) {
    // An empty room gives the bare name, so splitting it again yields an empty room and the same
    // name.
    return room.isEmpty() ? name : u'[' + room + u']' + name;
}
