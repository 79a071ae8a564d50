#pragma once
// Bus frames: 02 <code> <length: 2 offset-BCD bytes> <payload> <checksum> 03.
// The door station doubles every 0x02/0x03 inside a frame it sends and computes its
// checksum over the frame as sent; the PC never stuffs.

#include <QByteArray>
#include <QtGlobal>

constexpr quint8 kStx = 0x02;
constexpr quint8 kEtx = 0x03;
constexpr quint8 kPollByte = 0x0A;
constexpr quint8 kReadyByte = 0x0B;
constexpr quint8 kDeviceAckCode = 0xB0;
constexpr quint8 kPcAckCode = 0xB1;
constexpr quint8 kTraceCode = 0x91;
constexpr quint8 kModelCode = 0x37;
// The most raw bytes gathered for one received frame.
constexpr int kMaxGatheredBytes = 256;
// The largest payload length a received frame may declare.
constexpr int kMaxPayloadLength = 255;

// Sum of the bytes modulo 256; a sum below 0x30 gets 0x30 added.
quint8 CalcChecksum(const QByteArray& bytes);

// A frame as the PC sends it (never stuffed).
QByteArray BuildFrameBytes(quint8 code, const QByteArray& payload);

// The frame of a command object: its CmdCode and CmdData. A template so that this header
// does not depend on the command classes.
template <class Cmd>
QByteArray BuildFrame(const Cmd& cmd) {
    return BuildFrameBytes(quint8(cmd.CmdCode()), cmd.CmdData());
}

// A frame as the door station sends it: 0x02/0x03 between the delimiters doubled, the
// checksum computed over the frame as sent (doubled bytes included).
QByteArray StuffedFrame(quint8 code, const QByteArray& payload);

// The fixed PC acknowledgement (02 B1 30 31 30 44 03) and model request (02 37 30 31 30 CA 03).
QByteArray PcAckFrame();
QByteArray ModelRequestFrame();

// Collapses each doubled `delimiter` of a complete received frame into one byte and
// subtracts the delimiter from the checksum byte (second-to-last) for each byte removed.
// Only meaningful on a complete frame: on a partial one the second-to-last byte is data.
QByteArray RemoveDoubledBytes(const QByteArray& frame, char delimiter);

// Count of bytes the gathered bytes stand for once doubled 0x02/0x03 are collapsed,
// without altering any byte (a trailing single 0x02/0x03 counts as one).
int UnstuffedLength(const QByteArray& gathered);

// Length and checksum test of a complete, unstuffed frame.
bool IsValidFrame(const QByteArray& frame);

// Called when a 0x03 arrives: the unstuffed frame when the gathered bytes form a valid
// frame, else empty. The checksum is accepted when it matches the frame as received
// (how the door station computes it) or, for compatibility, when it matches after
// subtracting the doubled delimiters. The frame returned carries the checksum of its
// unstuffed bytes, so IsValidFrame holds for it.
QByteArray TryCompleteFrame(const QByteArray& gathered);

// True when the gathered bytes can no longer become a valid frame.
bool FrameCannotComplete(const QByteArray& gathered);

// A frame damaged on the way: 0x02, code, a decimal length, exactly that many payload bytes
// (doubled delimiters counted once), checksum and 0x03, all there, but the checksum does not
// match (neither reading of TryCompleteFrame). Noise, a cut-off frame or a wrong length is no
// damaged frame.
bool IsDamagedFrame(const QByteArray& gathered);

// Command code (offset 1) and payload (offset 4 up to the checksum) of a valid frame.
quint8 FrameCode(const QByteArray& frame);
QByteArray FramePayload(const QByteArray& frame);

// The byte-by-byte frame assembly rules, without the clock; the caller applies the
// first-byte, inter-byte and whole-frame time limits.
class FrameAssembler {
public:
    enum class Status { NeedMore, Complete, Failed };

    // The first byte must be 0x02. After Complete or Failed, call Reset before feeding more.
    Status Feed(quint8 byte);
    // The accepted, unstuffed frame after Complete; empty otherwise.
    QByteArray Frame() const { return m_frame; }
    // After Failed: the gathered bytes are a whole frame with a wrong checksum (IsDamagedFrame).
    bool Damaged() const { return m_damaged; }
    // The raw bytes gathered so far.
    QByteArray Gathered() const { return m_gathered; }
    bool Started() const { return !m_gathered.isEmpty(); }
    void Reset();

private:
    QByteArray m_gathered;
    QByteArray m_frame;
    Status m_status = Status::NeedMore;
    bool m_damaged = false;
};
