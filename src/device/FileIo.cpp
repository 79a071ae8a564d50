#include "FileIo.h"

#include <QFile>
#include <QSaveFile>

#include "DeviceFileError.h"

void WriteFileAtomically(const QString& fileName, const QByteArray& bytes) {
    QSaveFile file(fileName);
    const auto fail = [&file, &fileName]() {
        return DeviceFileError::Plain(
            QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw fail();
    // QSaveFile::commit() does not notice a write that stopped part-way (disk full, file size
    // limit): check the flush before the old file is replaced.
    if (file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        const auto error = fail();
        file.cancelWriting();
        throw error;
    }
    if (!file.commit())
        throw fail();
}

QByteArray ReadFileBytes(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw DeviceFileError::Plain(
            QStringLiteral("Cannot open %1: %2").arg(fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw DeviceFileError::Plain(
            QStringLiteral("Cannot read %1: %2").arg(fileName, file.errorString()));
    return bytes;
}
