/*
 * Maps settings port numbers to /dev/ttyUSB device names and lists the serial devices a user may
 * pick. ListSerialDevices gathers the /dev/serial/by-id links first and then the plain devices
 * matching three name patterns, checking each with SerialDeviceExists.
 */
#include "link/ComPortMap.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

QString ComPortDevicePath(int comPort) {
    if (comPort < 1) {
        return {};
    }
    // COM1 gives /dev/ttyUSB0 and COM3 gives /dev/ttyUSB2.
    return QStringLiteral("/dev/ttyUSB%1").arg(comPort - 1);
}

bool SerialDeviceExists(const QString& path) {
    struct stat st {};
    // stat follows symbolic links, so a by-id link counts as existing when its target is a
    // character device.
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
           S_ISCHR(st.st_mode);
}

QList<SerialDeviceEntry> ListSerialDevices() {
    QList<SerialDeviceEntry> entries;
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    // QDir::System is needed for device nodes and for links to show up in the listing.
    for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
        entries.append({link.absoluteFilePath(), link.symLinkTarget(),
                        SerialDeviceExists(link.absoluteFilePath())});
    }
    const QDir dev(QStringLiteral("/dev"));
    const QStringList patterns = {QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*"),
                                  QStringLiteral("ttyS*")};
    for (const QString& name : dev.entryList(patterns, QDir::System, QDir::Name)) {
        const QString path = dev.absoluteFilePath(name);
        entries.append({path, QString(), SerialDeviceExists(path)});
    }
    return entries;
}
