#pragma once
// A bare peer on a line, independent of the link code: either the PC's side of the simulated
// door station (opens its device path in raw mode), or the far side of a new pseudo-terminal
// whose other end the port under test opens. It reads and writes bytes and has its own reading
// of the station's stuffed frames.

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class RawPeer {
public:
    explicit RawPeer(const QString& path);
    // The master side of a new pseudo-terminal; the code under test opens SlavePath().
    static std::unique_ptr<RawPeer> NewPseudoTerminal();
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // The pseudo-terminal's slave path (NewPseudoTerminal only).
    QString SlavePath() const { return m_slavePath; }
    // Writes every byte, waiting while the line is full.
    void Write(const QByteArray& bytes);
    // Reads until `count` bytes came or `timeoutMs` passed.
    QByteArray Read(int count, int timeoutMs = 3000);
    // Reads whatever arrives until nothing came for `quietMs`.
    QByteArray ReadQuiet(int quietMs);
    // True when the line reports a hang-up (read gives 0 or an error, or poll POLLHUP).
    bool SeesHangUp(int timeoutMs);
    // Closes this side. On a pseudo-terminal's master side that looks to the port exactly
    // like a pulled adapter.
    void HangUp();

private:
    RawPeer() = default;

    int m_fd = -1;
    QString m_slavePath;
};

QByteArray Hex(const char* spaced);

// One frame as the station sends it, read independently of the link code.
struct DeviceFrame {
    quint8 code = 0;
    QByteArray payload;  // unstuffed
    bool checksumOk = false;
    int rawLength = 0;  // bytes on the wire
};
// Splits raw bytes into the station's frames; bytes outside frames are skipped and counted.
std::vector<DeviceFrame> SplitDeviceFrames(const QByteArray& raw, int* strayBytes = nullptr);
// Reads from the peer until `count` complete frames came or the time ran out.
std::vector<DeviceFrame> ReadFrames(RawPeer& peer, int count, int timeoutMs = 3000);

#include "sim/SimFaults.h"

#include <functional>

inline SimFaults MakeFaults(const std::function<void(SimFaults&)>& set) {
    SimFaults faults;
    set(faults);
    return faults;
}
