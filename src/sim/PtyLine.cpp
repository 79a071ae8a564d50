/*
 * Sets up a POSIX pseudo-terminal for the simulated line, plus a symbolic link that keeps one
 * device path across reconnects. Open makes the master, unlocks and opens the slave in raw mode
 * and makes the master non-blocking; the destructor closes both. StableLink either uses a given
 * path or makes a private temp folder, repoints the link by renaming over it, and removes a path
 * only when it is a symbolic link.
 */
#include "sim/PtyLine.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QString ErrnoText(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(strerror(errno)));
}

void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace

std::unique_ptr<PtyLine> PtyLine::Open(QString* error) {
    // O_NOCTTY keeps it from becoming a controlling terminal; O_CLOEXEC keeps started programs
    // from inheriting it.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        if (error)
            *error = ErrnoText("posix_openpt");
        return nullptr;
    }
    char name[128] = {};
    // grantpt and unlockpt must succeed before the slave can be opened; ptsname_r gives its path.
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
        if (error)
            *error = ErrnoText("pseudo-terminal set-up");
        ::close(master);
        return nullptr;
    }
    int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        if (error)
            *error = ErrnoText("open slave");
        ::close(master);
        return nullptr;
    }
    // VMIN 1 with VTIME 0 makes slave reads wait for at least one byte. If tcgetattr fails, the
    // default settings stay.
    termios tio{};
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<PtyLine>(new PtyLine(master, slave, QString::fromLocal8Bit(name)));
}

PtyLine::PtyLine(int master, int slave, QString path)
    : m_master(master), m_slave(slave), m_slavePath(std::move(path)) {}

PtyLine::~PtyLine() {
    CloseFd(m_slave);
    CloseFd(m_master);
}

std::unique_ptr<StableLink> StableLink::Create(const QString& linkPath, QString* error) {
    if (!linkPath.isEmpty()) {
        // A given path owns no folder, so the destructor removes only the link.
        return std::unique_ptr<StableLink>(new StableLink(linkPath, QString()));
    }
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/kv450sim-XXXXXX"));
    // mkdtemp fills in the XXXXXX in place, which is why the pattern is kept in a writable byte
    // array.
    if (::mkdtemp(pattern.data()) == nullptr) {
        if (error)
            *error = ErrnoText("mkdtemp");
        return nullptr;
    }
    const QString dir = QFile::decodeName(pattern);
    return std::unique_ptr<StableLink>(new StableLink(dir + QStringLiteral("/ttyKV450"), dir));
}

StableLink::StableLink(QString path, QString ownedDir)
    : m_path(std::move(path)), m_ownedDir(std::move(ownedDir)) {}

StableLink::~StableLink() {
    Remove();
    if (!m_ownedDir.isEmpty()) {
        ::rmdir(QFile::encodeName(m_ownedDir).constData());
    }
}

bool StableLink::PointTo(const QString& target, QString* error) {
    // Build the new link beside the old one and rename it over, so the path never dangles.
    const QByteArray path = QFile::encodeName(m_path);
    struct stat st {};
    // A regular file or folder at the path is refused, not replaced; a missing path is fine.
    if (::lstat(path.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        if (error)
            *error = QStringLiteral("%1 exists and is not a symbolic link").arg(m_path);
        return false;
    }
    const QByteArray temp = path + ".new";
    ::unlink(temp.constData());
    if (::symlink(QFile::encodeName(target).constData(), temp.constData()) != 0 ||
        ::rename(temp.constData(), path.constData()) != 0) {
        if (error)
            *error = ErrnoText("symlink");
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

void StableLink::Remove() {
    // Only ever remove a symbolic link: the path may have been chosen by the user.
    struct stat st {};
    const QByteArray path = QFile::encodeName(m_path);
    if (::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        ::unlink(path.constData());
    }
}
