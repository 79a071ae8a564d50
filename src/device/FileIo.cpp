#include "FileIo.h"

#include <QFile>
#include <QSaveFile>

#include "BoundedInput.h"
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
    QByteArray bytes;
    QString error;
    switch (ReadFileUpTo(fileName, kMaxInputFileBytes, &bytes, &error)) {
        case BoundedRead::Ok:
            break;
        case BoundedRead::TooLarge:
            throw DeviceFileError::InvalidFile(TooLargeDetail(kMaxInputFileBytes));
        case BoundedRead::Failed:
            throw DeviceFileError::Plain(error);
    }
    return bytes;
}
