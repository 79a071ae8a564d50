#include "TraceCmds.h"

#include "CmdPayload.h"
#include "Codecs.h"
#include "SupplyVoltage.h"

namespace {

QString HexByte(quint8 b) {
    return QString::number(b, 16).toUpper().rightJustified(2, u'0');
}

}  // namespace

void TDeviceCmd_91_R::DoParse() {
    FCmdTime = QTime::currentTime();
    const QByteArray& d = CmdData();
    if (d.size() <= 4)
        return;  // nothing traced: texts empty, TransSucc 0
    FTransSucc = static_cast<quint8>(d.at(1));
    FSrcAddr = HexByte(d.at(2));
    FDestAddr = HexByte(d.at(3));
    FTransCode = HexByte(d.at(4));
    FTransData = QString::fromLatin1(BytesToHexStr(d.mid(5)));
}

void TMonitorAddrCmd::DoPacking() {
    QByteArray d(1, ParamVer());
    d += BusAddrDigit(FFDAddr);
    SetCmdData(d);
}

void TDeviceCmd_95_R::DoParse() {
    RequirePayload(3);
    SetParamVer(CmdData().at(0));
    FFDAddr = PayloadByte(1) - 0x30;
    FOnline = PayloadByte(2) == 0x30;
}

void TDeviceCmd_96_R::DoParse() {
    RequirePayload(33);
    SetParamVer(CmdData().at(0));
    FOnlines = CmdData().mid(1, 32);
}

void TDeviceCmd_97_R::DoParse() {
    RequirePayload(6);
    const QByteArray& d = CmdData();
    SetParamVer(d.at(0));
    FFDAddr = PayloadByte(1) - 0x30;
    if (d.mid(2, 4) == QByteArray(4, char(0x80))) {
        FOnline = false;  // the monitor did not answer the door station
        return;
    }
    FOnline = true;
    // Exact, rounded to hundredths; a standby reading of 0 (not measured) no longer turns the
    // working voltage into -0.5.
    const MonitorVoltages v =
        MonitorSupplyVoltages(Reading10Bit(d.at(2), d.at(3)), Reading10Bit(d.at(4), d.at(5)));
    FStandByVoltage = double(v.standbyHundredths) / 100.0;
    FWorkVoltage = double(v.workHundredths) / 100.0;
}
