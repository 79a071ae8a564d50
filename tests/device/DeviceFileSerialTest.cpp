// The Serial attribute of a device file: the station the configuration was uploaded from.
// Written when the record knows it, read when present; a file without it (every older file)
// reads as it always did.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "device/DeviceFile.h"
#include "device/DeviceRecord.h"

namespace {

DeviceFileInfo TestInfo() {
    DeviceFileInfo info;
    info.pcName = QStringLiteral("TESTPC");
    info.exportTime = QStringLiteral("2026-01-02 03:04:05");
    return info;
}

}  // namespace

TEST(DeviceFileSerial, WrittenWhenKnownAndReadBack) {
    QTemporaryDir dir;
    const QString file = dir.filePath("a.ddx");
    DeviceRecord saved;
    saved.SetUploadSerial("1217123456");
    saved.SetSerial("0000000001");  // the linked station's: not what the file names
    EXPECT_TRUE(DeviceFileText(saved, TestInfo()).contains(" Serial=\"1217123456\""));
    SaveDeviceFile(saved, file, TestInfo());

    DeviceRecord loaded;
    loaded.SetSerial("0000000002");
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.UploadSerial(), "1217123456");
    EXPECT_EQ(loaded.Serial(), "0000000002");  // the linked station's stays
}

TEST(DeviceFileSerial, AFileWithoutItReadsAsBefore) {
    QTemporaryDir dir;
    const QString file = dir.filePath("old.ddx");
    DeviceRecord saved;
    saved.SetSerial("1217123456");  // read from a station, but no upload
    const QString text = DeviceFileText(saved, TestInfo());
    EXPECT_FALSE(text.contains("Serial")) << text.toStdString();
    SaveDeviceFile(saved, file, TestInfo());

    // A record that knew another station's forgets it: the configuration is the file's now.
    DeviceRecord loaded;
    loaded.SetUploadSerial("9999999999");
    loaded.LoadFromFile(file);
    EXPECT_TRUE(loaded.UploadSerial().isEmpty());

    loaded.SetUploadSerial("9999999999");
    loaded.Init();
    EXPECT_TRUE(loaded.UploadSerial().isEmpty());
}
