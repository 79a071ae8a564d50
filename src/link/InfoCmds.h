#pragma once

// Information, parameter, tag and name-list commands, codes 0x30 to 0x38.

#include "DeviceCmd.h"

#include <QByteArray>
#include <QString>
#include <utility>

// A request whose payload is the parameter version alone.
class TParamVerOnlyCmd : public TBaseDeviceCmd {
public:
    void DoPacking() override;
};

// A request with an empty payload.
class TEmptyPayloadCmd : public TBaseDeviceCmd {
public:
    void DoPacking() override;
};

// The parameter fields shared by the 0x30 request and the 0x31 reply.
class TDeviceParamFields {
public:
    int MonTime() const { return FMonTime; }
    void SetMonTime(int v) { FMonTime = v; }
    int CameraSwitchTime() const { return FCameraSwitchTime; }
    void SetCameraSwitchTime(int v) { FCameraSwitchTime = v; }
    int WaitTime() const { return FWaitTime; }
    void SetWaitTime(int v) { FWaitTime = v; }
    int TalkTime() const { return FTalkTime; }
    void SetTalkTime(int v) { FTalkTime = v; }
    int UnlockTime() const { return FUnlockTime; }
    void SetUnlockTime(int v) { FUnlockTime = v; }
    int MonSpeak() const { return FMonSpeak; }
    void SetMonSpeak(int v) { FMonSpeak = v; }
    int MonUnLock() const { return FMonUnLock; }
    void SetMonUnLock(int v) { FMonUnLock = v; }
    int UnlockRelay() const { return FUnlockRelay; }
    void SetUnlockRelay(int v) { FUnlockRelay = v; }
    int RingNum() const { return FRingNum; }
    void SetRingNum(int v) { FRingNum = v; }

protected:
    int FMonTime = 0;
    int FCameraSwitchTime = 0;
    int FWaitTime = 0;
    int FTalkTime = 0;
    int FUnlockTime = 0;
    int FMonSpeak = 0;
    int FMonUnLock = 0;
    int FUnlockRelay = 0;
    int FRingNum = 0;
};

// 0x30 write parameters (14 bytes; the Parameter page sets ParamVer '1').
class TDeviceCmd_30_S : public TDeviceCmdImpl<TDeviceCmd_30_S>, public TDeviceParamFields {
public:
    void DoPacking() override;
};

// 0x31 read information and parameters.
class TDeviceCmd_31_S : public TDeviceCmdImpl<TDeviceCmd_31_S, TParamVerOnlyCmd> {};

class TDeviceCmd_31_R : public TDeviceCmdImpl<TDeviceCmd_31_R>, public TDeviceParamFields {
public:
    static constexpr int kPayloadLenV0 = 54;
    static constexpr int kPayloadLenV1 = 59;

    void DoParse() override;

    const QString& HDVersion() const { return FHDVersion; }
    void SetHDVersion(const QString& v) { FHDVersion = v; }
    const QString& SoftVersion() const { return FSoftVersion; }
    void SetSoftVersion(const QString& v) { FSoftVersion = v; }
    const QString& Modal() const { return FModal; }
    void SetModal(const QString& v) { FModal = v; }
    const QString& Serial() const { return FSerial; }
    void SetSerial(const QString& v) { FSerial = v; }
    // Volts; -1.0 when the reply (version '0') carries no readings.
    double StandbyVoltage() const { return FStandbyVoltage; }
    void SetStandbyVoltage(double v) { FStandbyVoltage = v; }
    double WorkVoltage() const { return FWorkVoltage; }
    void SetWorkVoltage(double v) { FWorkVoltage = v; }

private:
    void ParseFixedPart();
    void ParseSerial();

    QString FSoftVersion;
    QString FModal;
    QString FSerial;
    QString FHDVersion;
    double FStandbyVoltage = 0.0;
    double FWorkVoltage = 0.0;
};

// 0x32 write the serial number (10 decimal digits).
class TDeviceCmd_32_S : public TDeviceCmdImpl<TDeviceCmd_32_S> {
public:
    void DoPacking() override;
    const QString& Serial() const { return FSerial; }
    void SetSerial(const QString& v) { FSerial = v; }

private:
    QString FSerial;
};

// Frame types of 0x33 and 0x36.
namespace NameFrameType {
constexpr char ProjectName = '0';
constexpr char DeviceName = '1';
constexpr char ButtonMap = '2';
constexpr char NameEntry = '3';
}  // namespace NameFrameType

constexpr int kMapStrLen = 34;   // call-button map bytes
constexpr int kMapTypeLen = 10;  // panel configuration text
constexpr int kNameEntryMaxBytes = 20;

// The content of one tag or name-list frame, shared by the 0x33 request and the 0x36 reply:
// the frame type says which of the fields the frame carries.
class TNameFrameFields {
public:
    char FrameType() const { return FFrameType; }
    void SetFrameType(char v) { FFrameType = v; }
    const QString& ProjectName() const { return FProjectName; }
    void SetProjectName(const QString& v) { FProjectName = v; }
    const QString& DeviceName() const { return FDeviceName; }
    void SetDeviceName(const QString& v) { FDeviceName = v; }
    quint8 NameListAddr() const { return FNameListAddr; }
    void SetNameListAddr(quint8 v) { FNameListAddr = v; }
    const QString& NameStr() const { return FNameStr; }
    void SetNameStr(const QString& v) { FNameStr = v; }
    const QByteArray& MapType() const { return FMapType; }
    void SetMapType(const QByteArray& v) { FMapType = v; }
    const QByteArray& MapStr() const { return FMapStr; }
    void SetMapStr(const QByteArray& v) { FMapStr = v; }

protected:
    TNameFrameFields(char frameType, QByteArray mapType, QByteArray mapStr)
        : FFrameType(frameType), FMapStr(std::move(mapStr)), FMapType(std::move(mapType)) {}

    char FFrameType;
    QString FProjectName;
    QString FDeviceName;
    quint8 FNameListAddr = 0;
    QString FNameStr;
    QByteArray FMapStr;
    QByteArray FMapType;
};

// 0x33 write one tag or name-list frame.
class TDeviceCmd_33_S : public TDeviceCmdImpl<TDeviceCmd_33_S>, public TNameFrameFields {
public:
    TDeviceCmd_33_S() : TNameFrameFields(NameFrameType::ProjectName, {}, {}) {}
    void DoPacking() override;
};

// 0x34 read which name-list addresses hold an entry.
class TDeviceCmd_34_S : public TDeviceCmdImpl<TDeviceCmd_34_S, TParamVerOnlyCmd> {};

class TDeviceCmd_34_R : public TDeviceCmdImpl<TDeviceCmd_34_R> {
public:
    void DoParse() override;
    const QByteArray& Frames() const { return FFrames; }
    void SetFrames(const QByteArray& v) { FFrames = v; }
    // Whether name-list address 1..32 holds an entry (32 is tested as 0).
    bool HasNameEntry(int addr) const;

private:
    QByteArray FFrames;
};

// 0x35 start of the name-list download.
class TDeviceCmd_35_S : public TDeviceCmdImpl<TDeviceCmd_35_S, TParamVerOnlyCmd> {};

// 0x36 read one tag or name-list frame.
class TDeviceCmd_36_S : public TDeviceCmdImpl<TDeviceCmd_36_S> {
public:
    static constexpr quint8 kNoAddr = 161;  // the address the pages send for types '0' to '2'

    void DoPacking() override;
    char FrameType() const { return FFrameType; }
    void SetFrameType(char v) { FFrameType = v; }
    quint8 NameListAddr() const { return FNameListAddr; }
    void SetNameListAddr(quint8 v) { FNameListAddr = v; }

private:
    char FFrameType = NameFrameType::ProjectName;
    quint8 FNameListAddr = 0;
};

// After parsing, MapType() holds kMapTypeLen bytes ("0000000000" when the reply holds none)
// and MapStr() kMapStrLen bytes (0xFF each when the reply holds none).
class TDeviceCmd_36_R : public TDeviceCmdImpl<TDeviceCmd_36_R>, public TNameFrameFields {
public:
    TDeviceCmd_36_R();
    void DoParse() override;
};

// 0x37 read the model text.
class TDeviceCmd_37_S : public TDeviceCmdImpl<TDeviceCmd_37_S, TParamVerOnlyCmd> {};

class TDeviceCmd_37_R : public TDeviceCmdImpl<TDeviceCmd_37_R> {
public:
    void DoParse() override;
    const QString& Modal() const { return FModal; }
    void SetModal(const QString& v) { FModal = v; }

private:
    QString FModal;
};

// 0x38 pass the name list on to all in-flat devices (empty payload).
class TDeviceCmd_38_S : public TDeviceCmdImpl<TDeviceCmd_38_S, TEmptyPayloadCmd> {};

// Splits a name-list entry "[room]name" at its first ']'.
struct NameEntryParts {
    QString room;
    QString name;
};
NameEntryParts SplitNameEntry(const QString& entry);
// "[room]name", or the name alone when the room is empty.
QString JoinNameEntry(const QString& room, const QString& name);
