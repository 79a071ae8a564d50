#pragma once
// The PC side of one bus exchange done by hand on the station's pseudo-terminal, without the
// communication thread: the baseline that shows what the line, the station's pacing and the
// kernel's wake-ups cost on their own.

#include <QByteArray>
#include <QString>

#include <memory>

class RawPeer;

class RawBus {
public:
    explicit RawBus(const QString& devicePath);
    ~RawBus();
    RawBus(const RawBus&) = delete;
    RawBus& operator=(const RawBus&) = delete;

    bool IsOpen() const;
    // Poll, request, acknowledgement, reply, our acknowledgement. False when any step is
    // missing within a second.
    bool Exchange(quint8 code, const QByteArray& payload);

private:
    bool ReadByte(quint8* byte, int timeoutMs);
    QByteArray ReadFrame(int timeoutMs);

    std::unique_ptr<RawPeer> m_peer;
};
