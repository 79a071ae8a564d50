#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

#include "station/UserCode.h"

class DeviceRecord;
struct XmlElement;

// The `FileInfo` values written into a device file.
struct DeviceFileInfo {
    QString pcName;
    QString exportTime;
    QString version = QStringLiteral("V1.0");

    // This computer's name, and now in the system's short date and long time formats.
    static DeviceFileInfo Now();
};

// One attribute of the Device element as the file writes it for a record. `readBack` is false
// for the three a reading never takes into the record: DeviceType (checked, not kept) and the
// two supply voltages (the station's readings when the file was written).
struct DeviceAttribute {
    QString name;
    QString value;
    bool readBack = true;
};
// The Device element's attributes for the record in the file's order, from DeviceType to Model.
// Serial follows them in a file only when the record knows it (UploadSerial).
std::vector<DeviceAttribute> DeviceAttributes(const DeviceRecord& device);

// The device file's bytes for the record (UTF-16 LE with BOM). The Device element carries a
// Serial attribute (the record's UploadSerial) when the record knows it; a file without one
// reads as a record that does not know it.
QByteArray DeviceFileBytes(const DeviceRecord& device, const DeviceFileInfo& info);
// The device file's text (before encoding).
QString DeviceFileText(const DeviceRecord& device, const DeviceFileInfo& info);

// Writes the record's device file (atomically) and then sets m_deviceFile. Throws
// DeviceFileError; on failure m_deviceFile is unchanged.
void SaveDeviceFile(DeviceRecord& device, const QString& fileName,
                    const DeviceFileInfo& info = DeviceFileInfo::Now());

// Reads a device file into the record and sets m_deviceFile. A missing file changes nothing.
// Throws DeviceFileError (APP_InvalidFile for a wrong structure, a second Device or NameLists
// element included, a wrong DeviceType or a value that is not a decimal integer; the parser's
// message for text that is not XML); on any failure the record is unchanged.
void LoadDeviceFile(DeviceRecord& device, const QString& fileName);

// The same from bytes already read; `fileName` becomes m_deviceFile.
void LoadDeviceFileBytes(DeviceRecord& device, const QByteArray& bytes, const QString& fileName);
// The same from a document already parsed.
void LoadDeviceFileTree(DeviceRecord& device, const XmlElement& root, const QString& fileName);

// The most name entries a device file holds (user codes 1 to 32); a file with more is invalid.
inline constexpr qsizetype kMaxDeviceFileNameEntries = kUserCodes;

// The decimal integer rule of the device file: optional sign and digits (surrounding blanks
// allowed), within 32 bits. Throws DeviceFileError naming the attribute otherwise.
qint32 ParseDeviceFileInteger(const QString& text, const QString& attributeName);
