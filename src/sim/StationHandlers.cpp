/*
 * Collects the handler families into one registry and supplies the wire encodings the handlers
 * share: bytes offset by 0x30, 10-bit readings in two bytes, fixed-width text, 4-byte BCD card
 * numbers and 2-byte user codes. Decoders report bytes they cannot map as -1 instead of throwing.
 */
#include "sim/StationHandlers.h"

#include "link/Codecs.h"
#include "station/UserCode.h"

#include <stdexcept>

// Add overwrites by code, so a family registered later wins on any code it shares with an earlier
// one.
HandlerRegistry StandardHandlers() {
    HandlerRegistry registry;
    RegisterInfoHandlers(registry);
    RegisterTraceHandlers(registry);
    RegisterCardHandlers(registry);
    return registry;
}

namespace simwire {

int AddressFromByte(quint8 b) {
    const int address = UserCodeFromBus(int(b) - 0x30);
    return IsUserCode(address) ? address : -1;
}

QByteArray Reading(int reading) {
    // Out-of-range readings are clamped first; for example, 1000 gives 1000 >> 7 = 7 and 1000 &
    // 0x7F = 104.
    const int r = qBound(0, reading, 1023);
    QByteArray bytes;
    bytes.append(char(r >> 7));
    bytes.append(char(r & 0x7F));
    return bytes;
}

QByteArray Fixed(const QByteArray& text, int n, char pad) {
    QByteArray out = text.left(n);
    while (out.size() < n) {
        out.append(pad);
    }
    return out;
}

QByteArray CardBytes(qint64 cardNo) {
    if (cardNo < 0 || cardNo > 99999999) {
        cardNo = DeviceState::kNoCard;
    }
    return IntToBcdBytes(cardNo, 4);
}

qint64 CardFromBytes(const QByteArray& bytes) {
    if (bytes.size() != 4) {
        return -1;
    }
    try {
        // A decoding exception becomes -1, so callers only need to test the sign.
        return BcdBytesToInt(bytes);
    } catch (const std::exception&) {
        return -1;
    }
}

QByteArray UserCodeBytes(int userCode) {
    const int u = CardUserCodeOnBus(userCode);
    QByteArray bytes;
    bytes.append(char(0x30 + ((u >> 8) & 0xFF)));
    bytes.append(char(0x30 + (u & 0xFF)));
    return bytes;
}

int UserCodeFromBytes(quint8 hi, quint8 lo) {
    const int u = (quint8(hi - 0x30) << 8) | quint8(lo - 0x30);
    // 32 travels as 0, so 32 itself is no user code on the wire.
    const int userCode = CardUserCodeFromBus(u);
    return u != kUserCodes && IsCardUserCode(userCode) ? userCode : -1;
}

}  // namespace simwire
