#pragma once

#include <QByteArray>
#include <QString>

// Writes `bytes` to `fileName` with SaveFileSafely (SafeSave.h): through a temporary file that
// replaces the old file only when everything was written, so an existing file survives a failed
// write; a FIFO or character device is written into, a folder, socket or block device refused.
// Throws DeviceFileError "Cannot write FILE: reason" on failure.
void WriteFileAtomically(const QString& fileName, const QByteArray& bytes);

// The whole content of a file of at most kMaxInputFileBytes (BoundedInput.h); throws
// DeviceFileError with the system's message when it cannot be read, and APP_InvalidFile
// ("larger than 4 MiB") for a larger file, judged before it is read.
QByteArray ReadFileBytes(const QString& fileName);
