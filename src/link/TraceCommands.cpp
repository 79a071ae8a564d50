/*
 * Packs the monitor requests and parses the replies of the trace and monitor diagnostic commands
 * from their CmdData bytes. Replies are read at fixed positions: byte 0 is the parameter version
 * where it is read, and addresses and flags are ASCII digits offset from 0x30.
 */
#include "link/TraceCommands.h"

#include "link/Codecs.h"
#include "link/CommandPayload.h"
#include "link/SupplyVoltage.h"
#include "station/UserCode.h"

namespace {

// Two upper-case hexadecimal digits, zero-padded: 0x0A gives "0A".
QString HexByte(quint8 b) {
    return QString::number(b, 16).toUpper().rightJustified(2, u'0');
}

}  // namespace

void Reply91TraceFrame::DoParse() {
    m_cmdTime = QTime::currentTime();
    const QByteArray& d = CmdData();
    // A frame needs at least five bytes; byte 0 is not read, bytes 1 to 4 are the success flag,
    // source, destination and code, and the rest is the transferred data.
    if (d.size() <= 4)
        return;  // nothing traced: texts empty, TransSucc 0
    m_transSucc = static_cast<quint8>(d.at(1));
    m_srcAddr = HexByte(d.at(2));
    m_destAddr = HexByte(d.at(3));
    m_transCode = HexByte(d.at(4));
    m_transData = QString::fromLatin1(BytesToHexStr(d.mid(5)));
}

std::unique_ptr<Reply91TraceFrame> Reply91TraceFrame::Damaged(const QByteArray& received) {
    auto frame = std::make_unique<Reply91TraceFrame>();
    frame->m_damaged = true;
    frame->m_cmdTime = QTime::currentTime();
    // Only the raw bytes and the time are filled; the address and code texts stay empty and
    // TransSucc stays 0.
    frame->m_transData = QString::fromLatin1(BytesToHexStr(received));
    return frame;
}

void MonitorRequest::DoPacking() {
    QByteArray d(1, ParamVer());
    // The payload is the parameter version byte followed by the bus address digit.
    d += BusAddrDigit(m_monitorAddress);
    SetCmdData(d);
}

void Reply95MonitorOnline::DoParse() {
    RequirePayload(3);
    SetParamVer(CmdData().at(0));
    // The address comes back as an ASCII digit offset from 0x30, so 0x31 gives 1.
    m_monitorAddress = PayloadByte(1) - 0x30;
    m_online = PayloadByte(2) == 0x30;
}

void Reply96AllOnline::DoParse() {
    // One byte per user code after the version byte; RequirePayload runs first so mid never comes
    // up short.
    RequirePayload(1 + kUserCodes);
    SetParamVer(CmdData().at(0));
    m_onlines = CmdData().mid(1, kUserCodes);
}

void Reply97MonitorVoltages::DoParse() {
    RequirePayload(6);
    const QByteArray& d = CmdData();
    SetParamVer(d.at(0));
    m_monitorAddress = PayloadByte(1) - 0x30;
    // Four 0x80 bytes in place of the two readings mean offline; the function returns before the
    // voltages are set, so they keep their current values.
    if (d.mid(2, 4) == QByteArray(4, char(0x80))) {
        m_online = false;  // the monitor did not answer the door station
        return;
    }
    m_online = true;
    // Exact, rounded to hundredths; a standby reading of 0 (not measured) no longer turns the
    // working voltage into -0.5.
    const MonitorVoltages v =
        MonitorSupplyVoltages(Reading10Bit(d.at(2), d.at(3)), Reading10Bit(d.at(4), d.at(5)));
    m_standbyVoltage = double(v.standbyHundredths) / 100.0;
    m_workVoltage = double(v.workHundredths) / 100.0;
}
