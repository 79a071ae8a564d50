#pragma once
// The one way this program saves a file (device and card files, exports, reports, Config.xml):
// never half a file, and never a device node or a pipe replaced by a plain file.
//
// A plain file, a new file or a symbolic link to a plain file is written through a temporary
// file that replaces it only when everything was written (the link stays a link; its target is
// replaced). A FIFO or a character device (/dev/null, /dev/stdout, a terminal) is written into
// directly: renaming a file over it would destroy it. A folder, a socket, a block device or
// anything else that is no file is refused with its reason before anything is written.

#include <QByteArray>
#include <QString>

struct SaveTarget {
    enum class Kind {
        File,     // a plain file, a new one, or a link to one: through a temporary file
        Stream,   // a FIFO or a character device: written into directly
        Refused,  // a folder, a socket, a block device...: `problem` says which
    };
    Kind kind = Kind::File;
    QString problem;  // "it is a folder", for Refused
};

// What `fileName` is as a place to save to (links followed).
SaveTarget SaveTargetOf(const QString& fileName);

// Writes `bytes` to `fileName` as above. Returns false with the reason (the system's message,
// or the SaveTarget problem) in *error when nothing or not everything was written; an existing
// plain file then keeps its old content.
bool SaveFileSafely(const QString& fileName, const QByteArray& bytes, QString* error);
