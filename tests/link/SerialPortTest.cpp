// The real serial port code on a pseudo-terminal.

#include "link/ComPortMap.h"
#include "link/SerialPort.h"
#include "support/RawPeer.h"

#include "support/PortBytes.h"

#include <gtest/gtest.h>

#include <sys/eventfd.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(ComPortMap, ComNumbersMapToUsbSerialDevices) {
    // COM n maps to /dev/ttyUSB(n−1): 1 gives ttyUSB0, 12 gives ttyUSB11. COM 0 maps to no path.
    EXPECT_EQ(ComPortDevicePath(1), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(ComPortDevicePath(10), QStringLiteral("/dev/ttyUSB9"));
    EXPECT_EQ(ComPortDevicePath(12), QStringLiteral("/dev/ttyUSB11"));
    EXPECT_TRUE(ComPortDevicePath(0).isEmpty());
    EXPECT_FALSE(SerialDeviceExists(QStringLiteral("/no/such/device")));
    // The listing may well be empty on the test machine. The loop then checks nothing, and still
    // passes.
    for (const SerialDeviceEntry& entry : ListSerialDevices()) {
        EXPECT_FALSE(entry.path.isEmpty());
    }
}

TEST(SerialPort, ClosedPortIsHarmless) {
    // never checks that destroying a port that was never opened is harmless.
    SerialPort never;  // destroyed without ever opening
    SerialPort port;
    EXPECT_FALSE(port.Opened());
    // Closing twice is allowed. Every query on the closed port then gives an empty answer, and
    // PutString still returns true.
    port.Close();
    port.Close();
    EXPECT_EQ(port.ReadChar(), 0);
    EXPECT_TRUE(port.PutString("\x02\x37"));
    EXPECT_FALSE(port.CharReady());
    EXPECT_EQ(port.WaitingCount(), 0);
    EXPECT_TRUE(port.ReadString().isEmpty());
    EXPECT_EQ(port.WaitReadable(10, -1), BytePort::WaitResult::Closed);
    EXPECT_EQ(port.Handle(), -1);
}

TEST(SerialPort, OpenFailuresSayWhy) {
    struct Case {
        const char* path;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"/dev/kv450-no-such-port", "no such device"},
        {"/dev/null", "not a serial port"},
    };
    for (const Case& c : cases) {
        SerialPort port;
        EXPECT_FALSE(port.OpenPath(QString::fromLatin1(c.path))) << c.path;
        EXPECT_FALSE(port.Opened());
        EXPECT_TRUE(port.LastOpenError().contains(QLatin1String(c.reasonPart)))
            << port.LastOpenError().toStdString();
    }
    SerialPort unnumbered;
    // COM 0 maps to an empty path, so Open has nothing to open.
    unnumbered.SetComPort(0);
    EXPECT_FALSE(unnumbered.Open());
}

class SerialPortOnPty : public ::testing::Test {
protected:
    // The assertion in SetUp ends the test early when no pseudo-terminal could be made.
    void SetUp() override { ASSERT_TRUE(peer->IsOpen()); }
    std::unique_ptr<RawPeer> peer = RawPeer::NewPseudoTerminal();
};

TEST_F(SerialPortOnPty, OpensOnceAndExclusively) {
    SerialPort port;
    ASSERT_TRUE(port.OpenPath(peer->SlavePath())) << port.LastOpenError().toStdString();
    EXPECT_TRUE(port.Opened());
    EXPECT_TRUE(port.LastOpenError().isEmpty());
    EXPECT_EQ(port.DevicePath(), peer->SlavePath());
    const int handle = port.Handle();
    // Open on an open port: false, and the port stays open and unchanged.
    EXPECT_FALSE(port.Open());
    EXPECT_FALSE(port.OpenPath(QStringLiteral("/dev/null")));
    EXPECT_TRUE(port.Opened());
    EXPECT_EQ(port.Handle(), handle);
    EXPECT_EQ(port.DevicePath(), peer->SlavePath());

    // Held by another program: the second open fails and stays closed.
    SerialPort other;
    // The slave is already held by port, so this open is refused.
    EXPECT_FALSE(other.OpenPath(peer->SlavePath()));
    EXPECT_FALSE(other.Opened());
    EXPECT_FALSE(other.LastOpenError().isEmpty());

    port.Close();
    port.Close();
    EXPECT_FALSE(port.Opened());
    // Once port lets go, Open on other succeeds.
    EXPECT_TRUE(other.Open());  // free again
}

TEST_F(SerialPortOnPty, TransfersEveryByteValueUnchanged) {
    SerialPort port;
    ASSERT_TRUE(port.OpenPath(peer->SlavePath()));
    const QByteArray all = AllByteValues();

    EXPECT_TRUE(port.PutString(all));
    EXPECT_EQ(peer->Read(all.size()), all);

    peer->Write(all);
    EXPECT_EQ(ReadFromPort(port, all.size()), all);
    // Exactly 256 bytes were read, so nothing may be left over.
    EXPECT_FALSE(port.CharReady());

    peer->Write("\x0B\x0A\x03");
    ASSERT_EQ(port.WaitReadable(5000, -1), BytePort::WaitResult::Readable);
    // The 20 ms sleep gives all three bytes time to arrive. Without it, WaitingCount could see
    // fewer than 3.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(port.WaitingCount(), 3);
    EXPECT_EQ(port.ReadString(), QByteArray("\x0B\x0A\x03"));
}

TEST_F(SerialPortOnPty, WaitEndsOnWakeUpOrTimeOut) {
    SerialPort port;
    ASSERT_TRUE(port.OpenPath(peer->SlavePath()));
    EXPECT_EQ(port.WaitReadable(10, -1), BytePort::WaitResult::TimedOut);
    // An eventfd created with a count of 1 is readable at once, so the wait returns Woken instead
    // of running out its 5000 ms.
    const int wake = ::eventfd(1, EFD_CLOEXEC);
    EXPECT_EQ(port.WaitReadable(5000, wake), BytePort::WaitResult::Woken);
    ::close(wake);
}

TEST_F(SerialPortOnPty, PulledAdapterClosesThePort) {
    struct Case {
        const char* name;
        // For CharReady and WaitReadable, the lambda is true when the call shows the hang-up. For
        // PutString it is true only when the call returns true.
        std::function<bool(SerialPort&)> notices;  // the call that sees the hang-up
    };
    const Case cases[] = {
        {"CharReady", [](SerialPort& p) { return !p.CharReady(); }},
        {"WaitReadable",
         [](SerialPort& p) { return p.WaitReadable(1000, -1) == BytePort::WaitResult::Closed; }},
        {"PutString", [](SerialPort& p) { return p.PutString("\x0A"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh pseudo-terminal, because HangUp ends the one it has for good.
        auto pty = RawPeer::NewPseudoTerminal();
        ASSERT_TRUE(pty->IsOpen());
        SerialPort port;
        ASSERT_TRUE(port.OpenPath(pty->SlavePath()));
        EXPECT_FALSE(port.Vanished());
        pty->HangUp();
        EXPECT_TRUE(c.notices(port));
        // Whichever call noticed first, the port ends closed and marked vanished.
        port.CharReady();
        EXPECT_FALSE(port.Opened());
        EXPECT_TRUE(port.Vanished());
        // Open uses the remembered path, which no longer gives a device after the hang-up.
        EXPECT_FALSE(port.Open());  // the device is gone
    }
}

}  // namespace
