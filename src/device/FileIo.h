#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` to `fileName` through a temporary file that replaces the old file only when
// everything was written; an existing file survives a failed write. Throws DeviceFileError
// with the system's message on failure.
void WriteFileAtomically(const QString& fileName, const QByteArray& bytes);

// The whole content of a file of at most kMaxInputFileBytes (BoundedInput.h); throws
// DeviceFileError with the system's message when it cannot be read, and APP_InvalidFile
// ("larger than 4 MiB") for a larger file, judged before it is read.
QByteArray ReadFileBytes(const QString& fileName);
