/*
 * Forwards to the serial-device helpers: a COM number's device path, the paths of the devices
 * present in their listed order, and whether a path exists.
 */
#include "ops/PortChoices.h"

#include "link/ComPortMap.h"

QString ComPortDevice(int comPort) {
    return ComPortDevicePath(comPort);
}

QStringList SerialDeviceChoices() {
    QStringList paths;
    for (const SerialDeviceEntry& entry : ListSerialDevices())
        paths << entry.path;
    return paths;
}

bool SerialDevicePresent(const QString& path) {
    return SerialDeviceExists(path);
}
