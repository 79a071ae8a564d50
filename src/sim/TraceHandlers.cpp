// 0x90..0x97: bus trace switch and in-flat monitor checks.

#include "sim/StationHandlers.h"

namespace {

using namespace simwire;

constexpr char kOnline = '0';
constexpr char kOffline = '1';

HandlerOutcome StartTrace(const QByteArray&, HandlerContext& ctx) {
    ctx.state.tracing = true;
    return HandlerOutcome::NoReply();
}

HandlerOutcome StopTrace(const QByteArray&, HandlerContext& ctx) {
    ctx.state.tracing = false;
    return HandlerOutcome::NoReply();
}

HandlerOutcome Accept(const QByteArray&, HandlerContext&) {
    return HandlerOutcome::NoReply();
}

// Address of a monitor request (P1), or -1.
int RequestAddress(const QByteArray& p) {
    return p.size() < 2 ? -1 : AddressFromByte(quint8(p.at(1)));
}

// The reply about a monitor that does not answer normally: none, or one cut short after the
// address. Empty for a monitor that answers normally.
std::optional<HandlerOutcome> AbnormalAnswer(const SimMonitor& m, int address) {
    switch (m.answer) {
        case SimMonitorAnswer::Normal:
            break;
        case SimMonitorAnswer::Silent:
            return HandlerOutcome::NoReply();
        case SimMonitorAnswer::Garbled:
            return HandlerOutcome::Reply(QByteArray("0") + AddressByte(address));
    }
    return std::nullopt;
}

HandlerOutcome OnlineCheck(const QByteArray& p, HandlerContext& ctx) {
    const int address = RequestAddress(p);
    if (address < 0) {
        return HandlerOutcome::Refused();
    }
    if (auto abnormal = AbnormalAnswer(ctx.state.Monitor(address), address)) {
        return *abnormal;
    }
    QByteArray r("0");
    r.append(AddressByte(address));
    r.append(ctx.state.Monitor(address).online ? kOnline : kOffline);
    return HandlerOutcome::Reply(r);
}

HandlerOutcome OnlineAll(const QByteArray&, HandlerContext& ctx) {
    QByteArray r("0");
    for (int a = 1; a <= DeviceState::kMonitors; ++a) {
        r.append(ctx.state.Monitor(a).online ? kOnline : kOffline);
    }
    return HandlerOutcome::Reply(r);
}

HandlerOutcome Diagnose(const QByteArray& p, HandlerContext& ctx) {
    const int address = RequestAddress(p);
    if (address < 0) {
        return HandlerOutcome::Refused();
    }
    const SimMonitor& m = ctx.state.Monitor(address);
    if (auto abnormal = AbnormalAnswer(m, address)) {
        return *abnormal;
    }
    QByteArray r("0");
    r.append(AddressByte(address));
    if (m.online) {
        r += Reading(m.standbyReading) + Reading(m.workReading);
    } else {
        r += QByteArray(4, char(0x80));  // the monitor did not answer
    }
    return HandlerOutcome::Reply(r);
}

}  // namespace

void RegisterTraceHandlers(HandlerRegistry& registry) {
    registry.Add(0x90, StartTrace);
    registry.Add(0x92, StopTrace);
    registry.Add(0x93, Accept);
    registry.Add(0x94, Accept);
    registry.Add(0x95, OnlineCheck);
    registry.Add(0x96, OnlineAll);
    registry.Add(0x97, Diagnose);
}

QByteArray GenerateTracePayload(const DeviceState& state, quint32 sequence) {
    // The station (bus address 0) calls, talks to and releases its monitors in turn; a
    // transfer to a monitor that is not online fails.
    static const quint8 kCodes[] = {0x21, 0x22, 0x23, 0x25};
    const int address = int(sequence / 4 % DeviceState::kMonitors) + 1;
    const quint8 code = kCodes[sequence % 4];
    const bool online = state.Monitor(address).online;
    QByteArray p("0");
    p.append(online ? '0' : '1');
    const bool fromStation = sequence % 2 == 0;
    p.append(char(fromStation ? 0 : address));
    p.append(char(fromStation ? address : 0));
    p.append(char(code));
    p.append(char(sequence & 0xFF));
    p.append(char((sequence * 7 + 3) & 0xFF));
    return p;
}
