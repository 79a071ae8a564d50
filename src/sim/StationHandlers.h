#pragma once
// Command handlers of the simulated door station, registered per command family. A handler
// gets the request payload and the state, changes the state as the station would, and says
// whether the command is accepted and which reply payload (same code) follows.

#include "sim/DeviceState.h"
#include "sim/SimFaults.h"

#include <QByteArray>

#include <functional>
#include <map>
#include <optional>

struct HandlerOutcome {
    bool accepted = true;             // false: acknowledged with "1", nothing changes
    std::optional<QByteArray> reply;  // payload of the reply frame, when there is one

    static HandlerOutcome Refused() { return {false, std::nullopt}; }
    static HandlerOutcome NoReply() { return {true, std::nullopt}; }
    static HandlerOutcome Reply(QByteArray payload) { return {true, std::move(payload)}; }
};

struct HandlerContext {
    DeviceState& state;
    const SimFaults& faults;
};

using CommandHandler = std::function<HandlerOutcome(const QByteArray& payload, HandlerContext&)>;

class HandlerRegistry {
public:
    void Add(quint8 code, CommandHandler handler) { m_handlers[code] = std::move(handler); }
    const CommandHandler* Find(quint8 code) const {
        const auto it = m_handlers.find(code);
        return it == m_handlers.end() ? nullptr : &it->second;
    }
    bool Has(quint8 code) const { return m_handlers.count(code) != 0; }

private:
    std::map<quint8, CommandHandler> m_handlers;
};

// 0x30..0x38: parameters, identification, tags, panel and map, name list, model.
void RegisterInfoHandlers(HandlerRegistry& registry);
// 0x90..0x97: trace switch and in-flat monitor checks.
void RegisterTraceHandlers(HandlerRegistry& registry);
// 0xC0..0xC9: access cards.
void RegisterCardHandlers(HandlerRegistry& registry);
// All of them.
HandlerRegistry StandardHandlers();

// Payload of a plausible traced transfer (code 0x91) between the station and one of its
// monitors; `sequence` varies the transfer.
QByteArray GenerateTracePayload(const DeviceState& state, quint32 sequence);

// Shared device-side encodings.
namespace simwire {
// A small value v as the byte v + 0x30.
inline char Digit(int v) {
    return char(0x30 + v);
}
// Name-list or monitor address on the wire (32 sent as 0); -1 for a byte that is no address.
int AddressFromByte(quint8 b);
inline char AddressByte(int address) {
    return Digit(UserCodeOnBus(address));
}
// 10-bit reading as the two bytes the station sends (high 3 bits, low 7 bits).
QByteArray Reading(int reading);
// Text cut or padded with `pad` to exactly n bytes.
QByteArray Fixed(const QByteArray& text, int n, char pad = ' ');
// Card number as 4 offset-BCD bytes; numbers that do not fit send "no card".
QByteArray CardBytes(qint64 cardNo);
// 4 offset-BCD bytes -> card number; -1 when not decimal.
qint64 CardFromBytes(const QByteArray& bytes);
// User code 0..32 as 2 bytes (32 as 0, 0 as 0x99) and back (-1 when out of range).
QByteArray UserCodeBytes(int userCode);
int UserCodeFromBytes(quint8 hi, quint8 lo);
}  // namespace simwire
