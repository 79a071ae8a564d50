/*
 * Turns SaveFileSafely and ReadFileUpTo into calls that return normally or throw DeviceFileError,
 * for the device-file code.
 */
#include "device/FileIo.h"

#include "device/DeviceFileError.h"
#include "lang/BoundedInput.h"
#include "lang/SafeSave.h"

void WriteFileAtomically(const QString& fileName, const QByteArray& bytes) {
    QString error;
    // The failure is a Plain error without a language key, so the file name and the system's
    // reason are the whole message.
    if (!SaveFileSafely(fileName, bytes, &error))
        throw DeviceFileError::Plain(QStringLiteral("Cannot write %1: %2").arg(fileName, error));
}

QByteArray ReadFileBytes(const QString& fileName) {
    QByteArray bytes;
    QString error;
    // Each of the three outcomes is handled: Ok returns the bytes, TooLarge becomes an
    // invalid-file error with the size detail, and Failed becomes a Plain error carrying the
    // system's message.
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
