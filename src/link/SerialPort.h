#pragma once
// SerialPort: one serial port with an RS-485 adapter on the intercom bus. 8 data bits, no
// parity, one stop bit, raw transfer; exclusive use; the rate set as a real rate (9615 baud
// works), falling back to the nearest standard rate when the driver refuses it.
// Not for concurrent use: only the communication thread calls it; Opened() may be read
// from any thread.

#include "link/BytePort.h"

#include <atomic>
#include <mutex>

class SerialPort : public BytePort {
public:
    static constexpr int kDefaultBaud = 9615;

    SerialPort() = default;
    ~SerialPort() override;

    // Take effect at the next Open.
    int ComPort() const { return m_comPort; }
    void SetComPort(int comPort) { m_comPort = comPort; }
    int Baud() const { return m_baud; }
    void SetBaud(int baud) { m_baud = baud; }
    // An explicit device path; when not empty it is used instead of the COM port number.
    QString DevicePath() const { return m_devicePath; }
    void SetDevicePath(const QString& path) { m_devicePath = path; }
    // The device the next Open uses.
    QString EffectivePath() const;

    bool Open() override;
    // Sets the device path and opens it.
    bool OpenPath(const QString& path);
    void Close() override;
    bool Opened() const override { return m_opened.load(); }
    bool CharReady() override;
    // Count of received bytes waiting; 0 when closed. An I/O error closes the port.
    int WaitingCount();
    quint8 ReadChar() override;
    // All bytes waiting (nothing in the program needs it; kept for completeness).
    QByteArray ReadString();
    bool PutString(const QByteArray& bytes) override;
    WaitResult WaitReadable(int timeoutMs, int wakeFd) override;
    bool Vanished() const override { return m_vanished.load(); }
    QString LastOpenError() const override;
    QString Description() const override { return EffectivePath(); }
    // The rate the driver reports after Open (0 when unknown, as on a pseudo-terminal).
    int AchievedBaud() const { return m_achievedBaud; }
    // The operating-system descriptor, -1 while closed.
    int Handle() const { return m_com; }

private:
    void SetOpenError(const QString& text);
    // Closes after the device went away (I/O error, hang-up).
    void CloseVanished();
    bool Configure(QString& error);

    int m_com = -1;
    std::atomic<bool> m_opened{false};
    std::atomic<bool> m_vanished{false};
    int m_comPort = 1;
    int m_baud = kDefaultBaud;
    QString m_devicePath;
    int m_achievedBaud = 0;
    mutable std::mutex m_errorLock;
    QString m_lastOpenError;
};
