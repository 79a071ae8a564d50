#pragma once

// Command objects exchanged with the door station and the registry that maps a direction
// letter ('S' sent, 'R' received) and a command code to the command class.

#include <QByteArray>
#include <QByteArrayList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <typeindex>
#include <typeinfo>
#include <vector>

// Thrown by a reply's DoParse when its payload is too short or malformed, and by a request's
// DoPacking when a field cannot be put on the bus.
class PayloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DeviceCommand {
public:
    DeviceCommand();
    virtual ~DeviceCommand();
    DeviceCommand(const DeviceCommand&) = delete;
    DeviceCommand& operator=(const DeviceCommand&) = delete;

    // Replies: read CmdData() into the fields; throws on a payload that cannot be read.
    virtual void DoParse();
    // Requests: rebuild CmdData() from the fields, ParamVer first.
    virtual void DoPacking();

    quint8 CmdCode() const { return m_cmdCode; }
    void SetCmdCode(quint8 code) { m_cmdCode = code; }
    const QByteArray& CmdData() const { return m_cmdData; }
    void SetCmdData(const QByteArray& data) { m_cmdData = data; }
    int TimeOutLen() const { return m_timeOutLen; }
    void SetTimeOutLen(int ms) { m_timeOutLen = ms; }
    bool WantReturnData() const { return m_wantReturnData; }
    void SetWantReturnData(bool want) { m_wantReturnData = want; }
    char ParamVer() const { return m_paramVer; }
    void SetParamVer(char ver) { m_paramVer = ver; }

protected:
    // The registered code of a class; concrete classes call it from their constructor
    // (through RegisteredCommand), where their own type is known.
    void InitCmdCode(const std::type_info& cls);

    // Payload helpers for DoParse: a payload shorter than `minLen` bytes is refused.
    void RequirePayload(int minLen) const;
    quint8 PayloadByte(int index) const;  // throws past the end of the payload

private:
    QByteArray m_cmdData;
    quint8 m_cmdCode = 0;
    int m_timeOutLen = 2000;
    bool m_wantReturnData = false;
    char m_paramVer = '0';
};

// Mixes the registry lookup of the concrete class's own code into its constructor:
//   class Request31ReadInfo : public RegisteredCommand<Request31ReadInfo> { ... };
template <class Self, class Base = DeviceCommand>
class RegisteredCommand : public Base {
protected:
    RegisteredCommand() { this->InitCmdCode(typeid(Self)); }
};

// Reply carrying only a result code: payload P0 version, P1 result ('1' = success).
class ResultReply : public DeviceCommand {
public:
    void DoParse() override;
    char SuccCode() const { return m_succCode; }
    void SetSuccCode(char code) { m_succCode = code; }
    bool Succeeded() const { return m_succCode == '1'; }

private:
    char m_succCode = 0;
};

// A class reference: the class identity plus its virtual constructor.
class CommandClass {
public:
    using Factory = std::unique_ptr<DeviceCommand> (*)();

    template <class T>
    static CommandClass Of() {
        return CommandClass(typeid(T), [] { return std::unique_ptr<DeviceCommand>(new T); });
    }

    std::type_index Type() const { return m_type; }
    std::unique_ptr<DeviceCommand> Create() const { return m_factory(); }
    bool operator==(const CommandClass& other) const { return m_type == other.m_type; }

private:
    CommandClass(const std::type_info& type, Factory factory) : m_type(type), m_factory(factory) {}
    std::type_index m_type;
    Factory m_factory;
};

class CommandRegistry {
public:
    // aTransType is 'S' or 'R'. Entries keep their order; lookups find the first match.
    void AddCmdClass(char aTransType, quint8 aCode, const CommandClass& aCmdClass);
    template <class T>
    void AddCmdClass(char aTransType, quint8 aCode) {
        AddCmdClass(aTransType, aCode, CommandClass::Of<T>());
    }

    std::optional<CommandClass> GetCmdClass(char aTransType, quint8 aCode) const;
    // Code of the first entry holding the class; 0 when it is not registered.
    int GetCmdClassCode(std::type_index aClass) const;
    int GetCmdClassCode(const CommandClass& aClass) const {
        return GetCmdClassCode(aClass.Type());
    }
    template <class T>
    int GetCmdClassCode() const {
        return GetCmdClassCode(std::type_index(typeid(T)));
    }

    // The keys in registration order ("S30", "S31", "R31", ...).
    QByteArrayList Keys() const;

private:
    struct Entry {
        char transType;
        quint8 code;
        CommandClass cls;
    };
    std::vector<Entry> m_cmdClassList;
};

// Fills a registry with every command class in the order of the registration table.
void RegisterDeviceCmds(CommandRegistry& manager);

// The one registry, filled by RegisterDeviceCmds on first use (thread-safe).
CommandRegistry& DeviceCmdManager();

// Turns a received, valid frame into a reply object; no object when the code has no reply
// class or the payload cannot be read. Never throws.
std::unique_ptr<DeviceCommand> ParseReply(const QByteArray& frame);

template <class T>
T* ReplyAs(const std::unique_ptr<DeviceCommand>& cmd) {
    return dynamic_cast<T*>(cmd.get());
}

// The reply as a T, owned by the caller; nothing (and the reply dropped) when it is of another
// class.
template <class T>
std::unique_ptr<T> OwnedReplyAs(std::unique_ptr<DeviceCommand> cmd) {
    if (ReplyAs<T>(cmd) == nullptr) {
        return nullptr;
    }
    return std::unique_ptr<T>(static_cast<T*>(cmd.release()));
}
