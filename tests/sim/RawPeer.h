#pragma once
// A bare PC-side peer for the simulated door station: opens the device path in raw mode and
// reads and writes bytes, with its own reading of the station's stuffed frames.

#include <QByteArray>
#include <QString>

#include <vector>

class RawPeer {
public:
    explicit RawPeer(const QString& path);
    ~RawPeer();
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    void Write(const QByteArray& bytes);
    // Reads until `count` bytes came or `timeoutMs` passed.
    QByteArray Read(int count, int timeoutMs = 3000);
    // Reads whatever arrives until nothing came for `quietMs`.
    QByteArray ReadQuiet(int quietMs);
    // True when the line reports a hang-up (read gives 0 or an error, or poll POLLHUP).
    bool SeesHangUp(int timeoutMs);

private:
    int m_fd = -1;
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

#include "SimFaults.h"

#include <functional>

inline SimFaults MakeFaults(const std::function<void(SimFaults&)>& set) {
    SimFaults faults;
    set(faults);
    return faults;
}
