/*
 * Implements the command base class, the result-only reply, the registry that maps a direction
 * letter and a command code to a command class, and ParseReply, which turns a received frame into
 * a parsed reply. A concrete command learns its own code by looking up its type in the shared
 * registry. DeviceCmdManager fills that registry through RegisterDeviceCmds on first use.
 * ParseReply looks up the 'R' class for the frame's code byte, creates an object, gives it the
 * payload and lets DoParse read it. Any exception during that yields no object.
 */
#include "link/DeviceCommand.h"

#include <QByteArray>

#include <exception>

DeviceCommand::DeviceCommand() = default;
DeviceCommand::~DeviceCommand() = default;

void DeviceCommand::DoParse() {}

void DeviceCommand::DoPacking() {}

void DeviceCommand::InitCmdCode(const std::type_info& cls) {
    // A class missing from the registry gets code 0, because GetCmdClassCode returns 0 when no
    // entry matches.
    m_cmdCode = static_cast<quint8>(DeviceCmdManager().GetCmdClassCode(std::type_index(cls)));
}

void DeviceCommand::RequirePayload(int minLen) const {
    if (m_cmdData.size() < minLen) {
        // The code appears in lowercase hex without padding, e.g. code 0x31 with 3 of 6 bytes
        // gives "payload of command 31 too short: 3 bytes, 6 needed".
        throw PayloadError("payload of command " +
                               QByteArray::number(m_cmdCode, 16).toStdString() +
                               " too short: " + std::to_string(m_cmdData.size()) + " bytes, " +
                               std::to_string(minLen) + " needed");
    }
}

quint8 DeviceCommand::PayloadByte(int index) const {
    // Reading index 5 requires at least 6 bytes, so a short payload throws PayloadError instead of
    // reading past the end.
    RequirePayload(index + 1);
    return static_cast<quint8>(m_cmdData.at(index));
}

void ResultReply::DoParse() {
    RequirePayload(2);
    SetParamVer(CmdData().at(0));
    m_succCode = CmdData().at(1);
}

void CommandRegistry::AddCmdClass(char aTransType, quint8 aCode,
                                    const CommandClass& aCmdClass) {
    m_cmdClassList.push_back(Entry{aTransType, aCode, aCmdClass});
}

std::optional<CommandClass> CommandRegistry::GetCmdClass(char aTransType, quint8 aCode) const {
    // Linear search in registration order; a later entry with the same letter and code is never
    // found.
    for (const Entry& e : m_cmdClassList) {
        if (e.transType == aTransType && e.code == aCode)
            return e.cls;
    }
    return std::nullopt;
}

int CommandRegistry::GetCmdClassCode(std::type_index aClass) const {
    for (const Entry& e : m_cmdClassList) {
        if (e.cls.Type() == aClass)
            return e.code;
    }
    // The same 0 comes back for a class registered under code 0, so the two cases cannot be told
    // apart here.
    return 0;
}

QByteArrayList CommandRegistry::Keys() const {
    QByteArrayList keys;
    for (const Entry& e : m_cmdClassList) {
        // Direction letter plus two uppercase hex digits: 'R' with 0x0B gives "R0B".
        keys.append(QByteArray(1, e.transType) +
                    QByteArray::number(e.code, 16).toUpper().rightJustified(2, '0'));
    }
    return keys;
}

CommandRegistry& DeviceCmdManager() {
    // A function-local static is initialised once, on the first call, and the language makes that
    // initialisation thread-safe; the lambda fills a local registry and returns it.
    static CommandRegistry manager = [] {
        CommandRegistry m;
        RegisterDeviceCmds(m);
        return m;
    }();
    return manager;
}

std::unique_ptr<DeviceCommand> ParseReply(const QByteArray& frame) {
    // start, code, two length bytes ... checksum, end
    if (frame.size() < 6)
        return nullptr;
    try {
        const auto cls = DeviceCmdManager().GetCmdClass('R', static_cast<quint8>(frame.at(1)));
        if (!cls)
            return nullptr;
        std::unique_ptr<DeviceCommand> cmd = cls->Create();
        cmd->SetCmdCode(static_cast<quint8>(frame.at(1)));
        // Drops the start byte, code and two length bytes in front and the checksum and end byte
        // behind: a 9-byte frame yields a 3-byte payload.
        cmd->SetCmdData(frame.mid(4, frame.size() - 6));
        cmd->DoParse();
        return cmd;
    } catch (...) {
        return nullptr;
    }
}
