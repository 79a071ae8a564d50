#include "PortFactory.h"

#include "NetAddress.h"
#include "NetPort.h"
#include "SerialPort.h"

PortKind PortKindOf(const QString& path) {
    return IsNetworkPortPath(path) ? PortKind::Network : PortKind::Serial;
}

std::unique_ptr<BytePort> MakeBytePort(const QString& path, int baud) {
    if (PortKindOf(path) == PortKind::Network) {
        auto port = std::make_unique<NetPort>(path);
        port->SetBaud(baud);
        return port;
    }
    auto port = std::make_unique<SerialPort>();
    port->SetDevicePath(path);
    port->SetBaud(baud);
    return port;
}
