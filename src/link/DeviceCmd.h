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
class TCmdPayloadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TBaseDeviceCmd {
public:
    TBaseDeviceCmd();
    virtual ~TBaseDeviceCmd();
    TBaseDeviceCmd(const TBaseDeviceCmd&) = delete;
    TBaseDeviceCmd& operator=(const TBaseDeviceCmd&) = delete;

    // Replies: read CmdData() into the fields; throws on a payload that cannot be read.
    virtual void DoParse();
    // Requests: rebuild CmdData() from the fields, ParamVer first.
    virtual void DoPacking();

    quint8 CmdCode() const { return FCmdCode; }
    void SetCmdCode(quint8 code) { FCmdCode = code; }
    const QByteArray& CmdData() const { return FCmdData; }
    void SetCmdData(const QByteArray& data) { FCmdData = data; }
    int TimeOutLen() const { return FTimeOutLen; }
    void SetTimeOutLen(int ms) { FTimeOutLen = ms; }
    bool WantReturnData() const { return FWantReturnData; }
    void SetWantReturnData(bool want) { FWantReturnData = want; }
    char ParamVer() const { return FParamVer; }
    void SetParamVer(char ver) { FParamVer = ver; }

protected:
    // The registered code of a class; concrete classes call it from their constructor
    // (through TDeviceCmdImpl), where their own type is known.
    void InitCmdCode(const std::type_info& cls);

    // Payload helpers for DoParse: a payload shorter than `minLen` bytes is refused.
    void RequirePayload(int minLen) const;
    quint8 PayloadByte(int index) const;  // throws past the end of the payload

private:
    QByteArray FCmdData;
    quint8 FCmdCode = 0;
    int FTimeOutLen = 2000;
    bool FWantReturnData = false;
    char FParamVer = '0';
};

// Mixes the registry lookup of the concrete class's own code into its constructor:
//   class TDeviceCmd_31_S : public TDeviceCmdImpl<TDeviceCmd_31_S> { ... };
template <class Self, class Base = TBaseDeviceCmd>
class TDeviceCmdImpl : public Base {
protected:
    TDeviceCmdImpl() { this->InitCmdCode(typeid(Self)); }
};

// Reply carrying only a result code: payload P0 version, P1 result ('1' = success).
class TDeviceCmd_Ret : public TBaseDeviceCmd {
public:
    void DoParse() override;
    char SuccCode() const { return FSuccCode; }
    void SetSuccCode(char code) { FSuccCode = code; }
    bool Succeeded() const { return FSuccCode == '1'; }

private:
    char FSuccCode = 0;
};

// A class reference: the class identity plus its virtual constructor.
class TDeviceCmdClass {
public:
    using Factory = std::unique_ptr<TBaseDeviceCmd> (*)();

    template <class T>
    static TDeviceCmdClass Of() {
        return TDeviceCmdClass(typeid(T), [] { return std::unique_ptr<TBaseDeviceCmd>(new T); });
    }

    std::type_index Type() const { return FType; }
    std::unique_ptr<TBaseDeviceCmd> Create() const { return FFactory(); }
    bool operator==(const TDeviceCmdClass& other) const { return FType == other.FType; }

private:
    TDeviceCmdClass(const std::type_info& type, Factory factory) : FType(type), FFactory(factory) {}
    std::type_index FType;
    Factory FFactory;
};

class TDeviceCmdManager {
public:
    // aTransType is 'S' or 'R'. Entries keep their order; lookups find the first match.
    void AddCmdClass(char aTransType, quint8 aCode, const TDeviceCmdClass& aCmdClass);
    template <class T>
    void AddCmdClass(char aTransType, quint8 aCode) {
        AddCmdClass(aTransType, aCode, TDeviceCmdClass::Of<T>());
    }

    std::optional<TDeviceCmdClass> GetCmdClass(char aTransType, quint8 aCode) const;
    // Code of the first entry holding the class; 0 when it is not registered.
    int GetCmdClassCode(std::type_index aClass) const;
    int GetCmdClassCode(const TDeviceCmdClass& aClass) const {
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
        TDeviceCmdClass cls;
    };
    std::vector<Entry> FCmdClassList;
};

// Fills a registry with every command class in the order of the registration table.
void RegisterDeviceCmds(TDeviceCmdManager& manager);

// The one registry, filled by RegisterDeviceCmds on first use (thread-safe).
TDeviceCmdManager& DeviceCmdManager();

// Turns a received, valid frame into a reply object; no object when the code has no reply
// class or the payload cannot be read. Never throws.
std::unique_ptr<TBaseDeviceCmd> ParseReply(const QByteArray& frame);

template <class T>
T* ReplyAs(const std::unique_ptr<TBaseDeviceCmd>& cmd) {
    return dynamic_cast<T*>(cmd.get());
}
