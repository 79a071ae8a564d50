#pragma once

// Bus trace and monitor diagnostic commands, codes 0x90 to 0x97.

#include "link/DeviceCommand.h"
#include "link/InfoCommands.h"

#include <QString>
#include <QTime>

// 0x90 start bus trace.
class Request90StartTrace : public RegisteredCommand<Request90StartTrace, ParamVerRequest> {};

// 0x91 one traced bus transfer, sent by the door station unasked while tracing.
class Reply91TraceFrame : public RegisteredCommand<Reply91TraceFrame> {
public:
    void DoParse() override;

    // A trace frame that arrived whole but with a wrong checksum (IsDamagedFrame): nothing of
    // it can be trusted, so no field is read; its bytes as received, in hexadecimal, are the
    // TransData, and the time is now.
    static std::unique_ptr<Reply91TraceFrame> Damaged(const QByteArray& received);
    bool IsDamaged() const { return m_damaged; }

    const QString& DestAddr() const { return m_destAddr; }
    void SetDestAddr(const QString& v) { m_destAddr = v; }
    const QString& SrcAddr() const { return m_srcAddr; }
    void SetSrcAddr(const QString& v) { m_srcAddr = v; }
    const QString& TransCode() const { return m_transCode; }
    void SetTransCode(const QString& v) { m_transCode = v; }
    // 0x30 when the traced transfer succeeded.
    int TransSucc() const { return m_transSucc; }
    void SetTransSucc(int v) { m_transSucc = v; }
    const QString& TransData() const { return m_transData; }
    void SetTransData(const QString& v) { m_transData = v; }
    // Local time of day at which the frame was parsed.
    QTime CmdTime() const { return m_cmdTime; }
    void SetCmdTime(QTime t) { m_cmdTime = t; }

private:
    QString m_destAddr;
    QString m_srcAddr;
    QString m_transCode;
    int m_transSucc = 0;
    QString m_transData;
    QTime m_cmdTime;
    bool m_damaged = false;
};

// 0x92 stop bus trace.
class Request92StopTrace : public RegisteredCommand<Request92StopTrace, ParamVerRequest> {};
// 0x93, 0x94: empty requests.
class Request93Empty : public RegisteredCommand<Request93Empty, EmptyRequest> {};
class Request94Empty : public RegisteredCommand<Request94Empty, EmptyRequest> {};

// A request addressing one in-flat monitor (1..32, 32 sent as 0).
class MonitorRequest : public DeviceCommand {
public:
    void DoPacking() override;
    int MonitorAddress() const { return m_monitorAddress; }
    void SetFDAddr(int v) { m_monitorAddress = v; }

private:
    int m_monitorAddress = 0;
};

// 0x95 is the in-flat monitor at one address online?
class Request95MonitorOnline : public RegisteredCommand<Request95MonitorOnline, MonitorRequest> {};

class Reply95MonitorOnline : public RegisteredCommand<Reply95MonitorOnline> {
public:
    void DoParse() override;
    // Address 32 reads back as 0.
    int MonitorAddress() const { return m_monitorAddress; }
    void SetFDAddr(int v) { m_monitorAddress = v; }
    bool Online() const { return m_online; }
    void SetOnline(bool v) { m_online = v; }

private:
    int m_monitorAddress = 0;
    bool m_online = false;
};

// 0x96 online state of all 32 addresses.
class Request96AllOnline : public RegisteredCommand<Request96AllOnline, ParamVerRequest> {};

class Reply96AllOnline : public RegisteredCommand<Reply96AllOnline> {
public:
    void DoParse() override;
    // 32 bytes, one per address.
    const QByteArray& Onlines() const { return m_onlines; }
    void SetOnlines(const QByteArray& v) { m_onlines = v; }

private:
    QByteArray m_onlines;
};

// 0x97 online state and voltages of the monitor at one address.
class Request97MonitorVoltages : public RegisteredCommand<Request97MonitorVoltages, MonitorRequest> {};

class Reply97MonitorVoltages : public RegisteredCommand<Reply97MonitorVoltages> {
public:
    void DoParse() override;
    int MonitorAddress() const { return m_monitorAddress; }
    void SetFDAddr(int v) { m_monitorAddress = v; }
    // Volts rounded to hundredths (SupplyVoltage.h); 0 when not measured or not online.
    double StandByVoltage() const { return m_standbyVoltage; }
    void SetStandByVoltage(double v) { m_standbyVoltage = v; }
    double WorkVoltage() const { return m_workVoltage; }
    void SetWorkVoltage(double v) { m_workVoltage = v; }
    bool Online() const { return m_online; }
    void SetOnline(bool v) { m_online = v; }

private:
    int m_monitorAddress = 0;
    double m_standbyVoltage = 0.0;
    double m_workVoltage = 0.0;
    bool m_online = false;
};
