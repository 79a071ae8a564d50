#pragma once

// Bus trace and monitor diagnostic commands, codes 0x90 to 0x97.

#include "DeviceCmd.h"
#include "InfoCmds.h"

#include <QString>
#include <QTime>

// 0x90 start bus trace.
class TDeviceCmd_90_S : public TDeviceCmdImpl<TDeviceCmd_90_S, TParamVerOnlyCmd> {};

// 0x91 one traced bus transfer, sent by the door station unasked while tracing.
class TDeviceCmd_91_R : public TDeviceCmdImpl<TDeviceCmd_91_R> {
public:
    void DoParse() override;

    const QString& DestAddr() const { return FDestAddr; }
    void SetDestAddr(const QString& v) { FDestAddr = v; }
    const QString& SrcAddr() const { return FSrcAddr; }
    void SetSrcAddr(const QString& v) { FSrcAddr = v; }
    const QString& TransCode() const { return FTransCode; }
    void SetTransCode(const QString& v) { FTransCode = v; }
    // 0x30 when the traced transfer succeeded.
    int TransSucc() const { return FTransSucc; }
    void SetTransSucc(int v) { FTransSucc = v; }
    const QString& TransData() const { return FTransData; }
    void SetTransData(const QString& v) { FTransData = v; }
    // Local time of day at which the frame was parsed.
    QTime CmdTime() const { return FCmdTime; }
    void SetCmdTime(QTime t) { FCmdTime = t; }

private:
    QString FDestAddr;
    QString FSrcAddr;
    QString FTransCode;
    int FTransSucc = 0;
    QString FTransData;
    QTime FCmdTime;
};

// 0x92 stop bus trace.
class TDeviceCmd_92_S : public TDeviceCmdImpl<TDeviceCmd_92_S, TParamVerOnlyCmd> {};
// 0x93, 0x94: empty requests.
class TDeviceCmd_93_S : public TDeviceCmdImpl<TDeviceCmd_93_S, TEmptyPayloadCmd> {};
class TDeviceCmd_94_S : public TDeviceCmdImpl<TDeviceCmd_94_S, TEmptyPayloadCmd> {};

// A request addressing one in-flat monitor (1..32, 32 sent as 0).
class TMonitorAddrCmd : public TBaseDeviceCmd {
public:
    void DoPacking() override;
    int FDAddr() const { return FFDAddr; }
    void SetFDAddr(int v) { FFDAddr = v; }

private:
    int FFDAddr = 0;
};

// 0x95 is the in-flat monitor at one address online?
class TDeviceCmd_95_S : public TDeviceCmdImpl<TDeviceCmd_95_S, TMonitorAddrCmd> {};

class TDeviceCmd_95_R : public TDeviceCmdImpl<TDeviceCmd_95_R> {
public:
    void DoParse() override;
    // Address 32 reads back as 0.
    int FDAddr() const { return FFDAddr; }
    void SetFDAddr(int v) { FFDAddr = v; }
    bool Online() const { return FOnline; }
    void SetOnline(bool v) { FOnline = v; }

private:
    int FFDAddr = 0;
    bool FOnline = false;
};

// 0x96 online state of all 32 addresses.
class TDeviceCmd_96_S : public TDeviceCmdImpl<TDeviceCmd_96_S, TParamVerOnlyCmd> {};

class TDeviceCmd_96_R : public TDeviceCmdImpl<TDeviceCmd_96_R> {
public:
    void DoParse() override;
    // 32 bytes, one per address.
    const QByteArray& Onlines() const { return FOnlines; }
    void SetOnlines(const QByteArray& v) { FOnlines = v; }

private:
    QByteArray FOnlines;
};

// 0x97 online state and voltages of the monitor at one address.
class TDeviceCmd_97_S : public TDeviceCmdImpl<TDeviceCmd_97_S, TMonitorAddrCmd> {};

class TDeviceCmd_97_R : public TDeviceCmdImpl<TDeviceCmd_97_R> {
public:
    void DoParse() override;
    int FDAddr() const { return FFDAddr; }
    void SetFDAddr(int v) { FFDAddr = v; }
    // Volts rounded to hundredths (SupplyVoltage.h); 0 when not measured or not online.
    double StandByVoltage() const { return FStandByVoltage; }
    void SetStandByVoltage(double v) { FStandByVoltage = v; }
    double WorkVoltage() const { return FWorkVoltage; }
    void SetWorkVoltage(double v) { FWorkVoltage = v; }
    bool Online() const { return FOnline; }
    void SetOnline(bool v) { FOnline = v; }

private:
    int FFDAddr = 0;
    double FStandByVoltage = 0.0;
    double FWorkVoltage = 0.0;
    bool FOnline = false;
};
