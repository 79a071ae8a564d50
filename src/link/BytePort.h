#pragma once
// The narrow byte interface through which the communication thread reaches the bus, so
// that the thread can run against the real serial port or a scripted port in memory.

#include <QByteArray>
#include <QString>

class BytePort {
public:
    enum class WaitResult {
        Readable,  // at least one byte is waiting
        Woken,     // the wake-up descriptor became readable (not drained here)
        TimedOut,
        Closed,  // the port is closed, or went away while waiting (and is closed now)
    };

    BytePort() = default;
    virtual ~BytePort() = default;
    BytePort(const BytePort&) = delete;
    BytePort& operator=(const BytePort&) = delete;

    // False when already open (nothing changes) or when the port cannot be opened.
    virtual bool Open() = 0;
    // Harmless on a closed port.
    virtual void Close() = 0;
    // Safe to call from any thread.
    virtual bool Opened() const = 0;
    // True when a received byte is waiting. An I/O error (device gone) closes the port.
    virtual bool CharReady() = 0;
    // One byte; 0x00 when the port is closed or nothing could be read.
    virtual quint8 ReadChar() = 0;
    // Writes all bytes; always true (a lost write shows up as a missing acknowledgement).
    virtual bool PutString(const QByteArray& bytes) = 0;
    // Blocks until a byte is waiting, `wakeFd` (ignored when negative) is readable, the
    // port goes away, or timeoutMs have passed.
    virtual WaitResult WaitReadable(int timeoutMs, int wakeFd) = 0;
    // True when the port was last closed because the device went away.
    virtual bool Vanished() const = 0;
    // The reason of the last failed Open, for the user; empty after a successful Open.
    virtual QString LastOpenError() const = 0;
    // How much longer than on a serial line the bytes of one frame may pause: a server on
    // the network hands on what its serial port received in bursts. 0 for a serial port.
    virtual int BurstGapMs() const { return 0; }
    // Where the port leads, for the user: the device path or the network address. Empty when
    // the port cannot tell. Safe to call from any thread.
    virtual QString Description() const { return QString(); }
};
