#include "lang/SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace {

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    // Closes now, for the error of close() itself (a delayed write error shows there).
    int Close() {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

bool IsStream(mode_t mode) {
    return S_ISFIFO(mode) || S_ISCHR(mode);
}

// Writes into a FIFO or character device as it is. A path that has become a plain file since
// it was looked at is saved the plain way (`replaced` is set).
bool WriteIntoStream(const QString& fileName, const QByteArray& bytes, QString* error,
                     bool* replaced) {
    Descriptor fd(::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) {
        *error = SystemError(errno);
        return false;
    }
    struct stat st = {};
    if (::fstat(fd.Get(), &st) != 0 || !IsStream(st.st_mode)) {
        *replaced = true;
        return false;
    }
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd.Get(), data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = SystemError(n < 0 ? errno : EIO);
            return false;
        }
        data += n;
        left -= n;
    }
    if (fd.Close() != 0) {
        *error = SystemError(errno);
        return false;
    }
    return true;
}

bool WriteThroughTemporaryFile(const QString& fileName, const QByteArray& bytes, QString* error) {
    QSaveFile file(fileName);
    // commit() alone does not notice a write that stopped part-way (disk full, file size
    // limit), so the flush is checked before the old file is replaced.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                         file.flush() && file.error() == QFileDevice::NoError;
    if (!written || !file.commit()) {
        *error = file.errorString();
        if (!written)
            file.cancelWriting();
        return false;
    }
    return true;
}

}  // namespace

SaveTarget SaveTargetOf(const QString& fileName) {
    struct stat st = {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};  // new (or not reachable: the write says why), or a plain file
    if (IsStream(st.st_mode))
        return {SaveTarget::Kind::Stream, {}};
    QString problem = QStringLiteral("it is not a file");
    if (S_ISDIR(st.st_mode))
        problem = QStringLiteral("it is a folder");
    else if (S_ISSOCK(st.st_mode))
        problem = QStringLiteral("it is a socket, not a file");
    else if (S_ISBLK(st.st_mode))
        problem = QStringLiteral("it is a block device (a disk or partition), not a file");
    return {SaveTarget::Kind::Refused, problem};
}

bool SaveFileSafely(const QString& fileName, const QByteArray& bytes, QString* error) {
    QString reason;
    const SaveTarget target = SaveTargetOf(fileName);
    bool saved = false;
    switch (target.kind) {
        case SaveTarget::Kind::Refused:
            reason = target.problem;
            break;
        case SaveTarget::Kind::Stream: {
            bool replaced = false;
            saved = WriteIntoStream(fileName, bytes, &reason, &replaced);
            if (replaced)
                saved = WriteThroughTemporaryFile(fileName, bytes, &reason);
            break;
        }
        case SaveTarget::Kind::File:
            saved = WriteThroughTemporaryFile(fileName, bytes, &reason);
            break;
    }
    if (!saved && error != nullptr)
        *error = reason;
    return saved;
}
