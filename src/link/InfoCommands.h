#pragma once

// Information, parameter, tag and name-list commands, codes 0x30 to 0x38.

#include "link/DeviceCommand.h"
#include "station/StationParams.h"

#include <QByteArray>
#include <QString>
#include <utility>

// A request whose payload is the parameter version alone.
class ParamVerRequest : public DeviceCommand {
public:
    void DoPacking() override;
};

// A request with an empty payload.
class EmptyRequest : public DeviceCommand {
public:
    void DoPacking() override;
};

// The parameters carried by the 0x30 request and the 0x31 reply.
class StationParamsPayload {
public:
    const StationParams& Params() const { return m_params; }
    void SetParams(const StationParams& params) { m_params = params; }

protected:
    StationParams m_params;
};

// 0x30 write parameters (14 bytes; the Parameter page sets ParamVer '1').
class Request30WriteParams : public RegisteredCommand<Request30WriteParams>,
                             public StationParamsPayload {
public:
    void DoPacking() override;
};

// 0x31 read information and parameters.
class Request31ReadInfo : public RegisteredCommand<Request31ReadInfo, ParamVerRequest> {};

class Reply31Info : public RegisteredCommand<Reply31Info>, public StationParamsPayload {
public:
    static constexpr int kPayloadLenV0 = 54;
    static constexpr int kPayloadLenV1 = 59;

    void DoParse() override;

    const QString& HDVersion() const { return m_hdVersion; }
    void SetHDVersion(const QString& v) { m_hdVersion = v; }
    const QString& SoftVersion() const { return m_softVersion; }
    void SetSoftVersion(const QString& v) { m_softVersion = v; }
    const QString& Model() const { return m_model; }
    void SetModel(const QString& v) { m_model = v; }
    const QString& Serial() const { return m_serial; }
    void SetSerial(const QString& v) { m_serial = v; }
    // Volts; -1.0 when the reply (version '0') carries no readings.
    double StandbyVoltage() const { return m_standbyVoltage; }
    void SetStandbyVoltage(double v) { m_standbyVoltage = v; }
    double WorkVoltage() const { return m_workVoltage; }
    void SetWorkVoltage(double v) { m_workVoltage = v; }

private:
    void ParseFixedPart();
    void ParseSerial();

    QString m_softVersion;
    QString m_model;
    QString m_serial;
    QString m_hdVersion;
    double m_standbyVoltage = 0.0;
    double m_workVoltage = 0.0;
};

// 0x32 write the serial number (10 decimal digits).
class Request32WriteSerial : public RegisteredCommand<Request32WriteSerial> {
public:
    void DoPacking() override;
    const QString& Serial() const { return m_serial; }
    void SetSerial(const QString& v) { m_serial = v; }

private:
    QString m_serial;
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
// What the station stores of a project or device name and of a name-list entry "[room]name":
// longer texts are cut to this many bytes on a character boundary when the frame is packed.
constexpr int kTagMaxBytes = 20;
constexpr int kNameEntryMaxBytes = 20;

// The content of one tag or name-list frame, shared by the 0x33 request and the 0x36 reply:
// the frame type says which of the fields the frame carries.
class NameFrameFields {
public:
    char FrameType() const { return m_frameType; }
    void SetFrameType(char v) { m_frameType = v; }
    const QString& ProjectName() const { return m_projectName; }
    void SetProjectName(const QString& v) { m_projectName = v; }
    const QString& DeviceName() const { return m_deviceName; }
    void SetDeviceName(const QString& v) { m_deviceName = v; }
    quint8 NameListAddr() const { return m_nameListAddr; }
    void SetNameListAddr(quint8 v) { m_nameListAddr = v; }
    const QString& NameStr() const { return m_nameStr; }
    void SetNameStr(const QString& v) { m_nameStr = v; }
    const QByteArray& MapType() const { return m_mapType; }
    void SetMapType(const QByteArray& v) { m_mapType = v; }
    const QByteArray& MapStr() const { return m_mapStr; }
    void SetMapStr(const QByteArray& v) { m_mapStr = v; }

protected:
    NameFrameFields(char frameType, QByteArray mapType, QByteArray mapStr)
        : m_frameType(frameType), m_mapStr(std::move(mapStr)), m_mapType(std::move(mapType)) {}

    char m_frameType;
    QString m_projectName;
    QString m_deviceName;
    quint8 m_nameListAddr = 0;
    QString m_nameStr;
    QByteArray m_mapStr;
    QByteArray m_mapType;
};

// 0x33 write one tag or name-list frame.
class Request33WriteNameFrame : public RegisteredCommand<Request33WriteNameFrame>, public NameFrameFields {
public:
    Request33WriteNameFrame() : NameFrameFields(NameFrameType::ProjectName, {}, {}) {}
    void DoPacking() override;
};

// 0x34 read which name-list addresses hold an entry.
class Request34ReadNameIndex : public RegisteredCommand<Request34ReadNameIndex, ParamVerRequest> {};

class Reply34NameIndex : public RegisteredCommand<Reply34NameIndex> {
public:
    void DoParse() override;
    const QByteArray& Frames() const { return m_frames; }
    void SetFrames(const QByteArray& v) { m_frames = v; }
    // Whether name-list address 1..32 holds an entry (32 is tested as 0).
    bool HasNameEntry(int addr) const;

private:
    QByteArray m_frames;
};

// 0x35 start of the name-list download.
class Request35StartNameList : public RegisteredCommand<Request35StartNameList, ParamVerRequest> {};

// 0x36 read one tag or name-list frame.
class Request36ReadNameFrame : public RegisteredCommand<Request36ReadNameFrame> {
public:
    static constexpr quint8 kNoAddr = 161;  // the address the pages send for types '0' to '2'

    void DoPacking() override;
    char FrameType() const { return m_frameType; }
    void SetFrameType(char v) { m_frameType = v; }
    quint8 NameListAddr() const { return m_nameListAddr; }
    void SetNameListAddr(quint8 v) { m_nameListAddr = v; }

private:
    char m_frameType = NameFrameType::ProjectName;
    quint8 m_nameListAddr = 0;
};

// After parsing, MapType() holds kMapTypeLen bytes ("0000000000" when the reply holds none)
// and MapStr() kMapStrLen bytes (0xFF each when the reply holds none).
class Reply36NameFrame : public RegisteredCommand<Reply36NameFrame>, public NameFrameFields {
public:
    Reply36NameFrame();
    void DoParse() override;
};

// 0x37 read the model text.
class Request37ReadModel : public RegisteredCommand<Request37ReadModel, ParamVerRequest> {};

class Reply37Model : public RegisteredCommand<Reply37Model> {
public:
    void DoParse() override;
    const QString& Model() const { return m_model; }
    void SetModel(const QString& v) { m_model = v; }

private:
    QString m_model;
};

// 0x38 pass the name list on to all in-flat devices (empty payload).
class Request38UpdateAllDevices : public RegisteredCommand<Request38UpdateAllDevices, EmptyRequest> {};

// Splits a name-list entry "[room]name" at its first ']'.
struct NameEntryParts {
    QString room;
    QString name;
};
NameEntryParts SplitNameEntry(const QString& entry);
// "[room]name", or the name alone when the room is empty.
QString JoinNameEntry(const QString& room, const QString& name);
