/*
 * Runs one bus exchange by hand on a RawPeer. ReadByte waits up to a timeout for a single byte,
 * and ReadFrame feeds those bytes into a FrameAssembler until a frame is complete or rejected.
 * Exchange sends the poll byte and expects the ready byte, sends the request frame, then expects
 * the station's 0xB0 acknowledgement and a reply with the request's own code, and finally writes
 * its own 0xB1 acknowledgement.
 */
#include "RawBus.h"

#include "link/Frame.h"
#include "support/RawPeer.h"

RawBus::RawBus(const QString& devicePath) : m_peer(std::make_unique<RawPeer>(devicePath)) {}

RawBus::~RawBus() = default;

bool RawBus::IsOpen() const {
    return m_peer->IsOpen();
}

bool RawBus::ReadByte(quint8* byte, int timeoutMs) {
    const QByteArray got = m_peer->Read(1, timeoutMs);
    if (got.isEmpty())
        return false;
    *byte = quint8(got.at(0));
    return true;
}

QByteArray RawBus::ReadFrame(int timeoutMs) {
    FrameAssembler assembler;
    quint8 byte = 0;
    // The timeout applies to each byte, so a whole frame may take longer than timeoutMs.
    while (ReadByte(&byte, timeoutMs)) {
        switch (assembler.Feed(byte)) {
            case FrameAssembler::Status::Complete:
                return assembler.Frame();
            case FrameAssembler::Status::Failed:
                return {};
            case FrameAssembler::Status::NeedMore:
                break;
        }
    }
    return {};
}

bool RawBus::Exchange(quint8 code, const QByteArray& payload) {
    constexpr int kWaitMs = 1000;
    m_peer->Write(QByteArray(1, char(kPollByte)));
    quint8 ready = 0;
    if (!ReadByte(&ready, kWaitMs) || ready != kReadyByte)
        return false;
    m_peer->Write(BuildFrameBytes(code, payload));
    const QByteArray ack = ReadFrame(kWaitMs);
    if (ack.isEmpty() || FrameCode(ack) != 0xB0)
        return false;
    const QByteArray reply = ReadFrame(kWaitMs);
    if (reply.isEmpty() || FrameCode(reply) != code)
        return false;
    // True is returned once the reply has arrived; this final write is not checked.
    m_peer->Write(BuildFrameBytes(0xB1, QByteArray(1, '0')));
    return true;
}
