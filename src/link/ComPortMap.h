#pragma once
// How the port numbers of the settings (COM1 ... COM12) map to Linux serial devices.

#include <QList>
#include <QString>

// COMn -> /dev/ttyUSB{n-1}; empty for n below 1.
QString ComPortDevicePath(int comPort);

// One serial device the user may pick.
struct SerialDeviceEntry {
    QString path;    // /dev/ttyUSB0, or a /dev/serial/by-id/... link
    QString target;  // for a by-id link: the device it points to
    bool exists = false;
};

// The stable /dev/serial/by-id links (maker and serial number in their names) followed by
// the plain /dev/ttyUSB*, /dev/ttyACM* and /dev/ttyS* devices present, sorted by name.
QList<SerialDeviceEntry> ListSerialDevices();

// True when the path names an existing character device.
bool SerialDeviceExists(const QString& path);
