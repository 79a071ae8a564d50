/*
 * Implements the command base with its payload checks, the result-code reply and the registry of
 * (direction, code, class) entries. The registry is built once on first use and searched linearly
 * in registration order. ParseReply joins them: it looks up the received code under 'R', creates
 * that class, hands it the payload and lets DoParse fill the fields.
 */
#include "DeviceCmd.h"

#include <QByteArray>

#include <exception>

TBaseDeviceCmd::TBaseDeviceCmd() = default;
TBaseDeviceCmd::~TBaseDeviceCmd() = default;

void TBaseDeviceCmd::DoParse() {}

void TBaseDeviceCmd::DoPacking() {}

void TBaseDeviceCmd::InitCmdCode(const std::type_info& cls) {
    // The code of the first entry holding this type; an unregistered class gets 0.
    FCmdCode = static_cast<quint8>(DeviceCmdManager().GetCmdClassCode(std::type_index(cls)));
}

void TBaseDeviceCmd::RequirePayload(int minLen) const {
    if (FCmdData.size() < minLen) {
        throw TCmdPayloadError("payload of command " +
                               QByteArray::number(FCmdCode, 16).toStdString() +
                               " too short: " + std::to_string(FCmdData.size()) + " bytes, " +
                               std::to_string(minLen) + " needed");
    }
}

quint8 TBaseDeviceCmd::PayloadByte(int index) const {
    // Index 3 needs a payload of at least four bytes.
    RequirePayload(index + 1);
    return static_cast<quint8>(FCmdData.at(index));
}

void TDeviceCmd_Ret::DoParse() {
    // P0 is the version, P1 the result code.
    RequirePayload(2);
    SetParamVer(CmdData().at(0));
    FSuccCode = CmdData().at(1);
}

void TDeviceCmdManager::AddCmdClass(char aTransType, quint8 aCode,
                                    const TDeviceCmdClass& aCmdClass) {
    FCmdClassList.push_back(Entry{aTransType, aCode, aCmdClass});
}

std::optional<TDeviceCmdClass> TDeviceCmdManager::GetCmdClass(char aTransType, quint8 aCode) const {
    // With duplicate keys the first registered entry wins.
    for (const Entry& e : FCmdClassList) {
        if (e.transType == aTransType && e.code == aCode)
            return e.cls;
    }
    return std::nullopt;
}

int TDeviceCmdManager::GetCmdClassCode(std::type_index aClass) const {
    for (const Entry& e : FCmdClassList) {
        if (e.cls.Type() == aClass)
            return e.code;
    }
    return 0;
}

QByteArrayList TDeviceCmdManager::Keys() const {
    QByteArrayList keys;
    for (const Entry& e : FCmdClassList) {
        // Direction plus two upper-case hex digits: 'S' with 0x0A gives "S0A".
        keys.append(QByteArray(1, e.transType) +
                    QByteArray::number(e.code, 16).toUpper().rightJustified(2, '0'));
    }
    return keys;
}

TDeviceCmdManager& DeviceCmdManager() {
    // A function-local static is initialised once, thread-safely, so RegisterDeviceCmds runs only
    // on the first call.
    static TDeviceCmdManager manager = [] {
        TDeviceCmdManager m;
        RegisterDeviceCmds(m);
        return m;
    }();
    return manager;
}

std::unique_ptr<TBaseDeviceCmd> ParseReply(const QByteArray& frame) {
    // start, code, two length bytes ... checksum, end
    if (frame.size() < 6)
        return nullptr;
    try {
        // Byte 1 is the command code, looked up as a received reply.
        const auto cls = DeviceCmdManager().GetCmdClass('R', static_cast<quint8>(frame.at(1)));
        if (!cls)
            return nullptr;
        std::unique_ptr<TBaseDeviceCmd> cmd = cls->Create();
        cmd->SetCmdCode(static_cast<quint8>(frame.at(1)));
        // Drops the four leading bytes and the checksum and end byte: a 10-byte frame gives bytes
        // 4..7; a 6-byte frame gives an empty payload.
        cmd->SetCmdData(frame.mid(4, frame.size() - 6));
        cmd->DoParse();
        return cmd;
    } catch (...) {
        return nullptr;
    }
}
