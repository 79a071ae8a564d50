/*
 * Picks the byte port for a device path: a network address gives a NetPort, anything else a
 * SerialPort, each returned closed with the rate already set.
 */
#include "link/PortFactory.h"

#include "link/NetAddress.h"
#include "link/NetPort.h"
#include "link/SerialPort.h"

PortKind PortKindOf(const QString& path) {
    return IsNetworkPortPath(path) ? PortKind::Network : PortKind::Serial;
}

std::unique_ptr<BytePort> MakeBytePort(const PortSettings& settings) {
    if (PortKindOf(settings.devicePath) == PortKind::Network) {
        auto port = std::make_unique<NetPort>(settings.devicePath);
        port->SetBaud(settings.baud);
        return port;
    }
    // The serial port gets both the COM number and the path; it opens the path when that is not
    // empty, else the COM number's device.
    auto port = std::make_unique<SerialPort>();
    port->SetComPort(settings.comPort);
    port->SetDevicePath(settings.devicePath);
    port->SetBaud(settings.baud);
    return port;
}
