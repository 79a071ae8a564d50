// Saving a file: a plain file replaced whole or not at all, a link kept a link, a FIFO or a
// character device written into (never replaced by a plain file), and what is no file refused
// before anything is written.

#include "lang/SafeSave.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <thread>

#include <gtest/gtest.h>

namespace {

class SafeSave : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void Put(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static mode_t Mode(const QString& path) {
        struct stat st = {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
    }
    QTemporaryDir dir;
};

TEST_F(SafeSave, PlainFilesNewFilesAndLinksToThem) {
    const QString file = Path("a.ddx");
    QString error;
    ASSERT_TRUE(SaveFileSafely(file, "new", &error)) << error.toStdString();
    EXPECT_EQ(Read(file), "new");
    ASSERT_TRUE(SaveFileSafely(file, "replaced", &error));
    EXPECT_EQ(Read(file), "replaced");

    // A link stays a link; its target gets the new content.
    const QString link = Path("link.ddx");
    ASSERT_TRUE(QFile::link(file, link));
    ASSERT_TRUE(SaveFileSafely(link, "through the link", &error)) << error.toStdString();
    EXPECT_TRUE(S_ISLNK(Mode(link)));
    EXPECT_TRUE(S_ISREG(Mode(file)));
    EXPECT_EQ(Read(file), "through the link");
}

// What is no file is refused with its reason, and stays what it was.
TEST_F(SafeSave, FoldersSocketsAndBlockDevicesAreRefused) {
    const QString folder = Path("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString socketPath = Path("socket");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(socketPath).constData(),
                 sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Case {
        QString path;
        const char* problem;
        bool (*isKind)(mode_t);
    };
    std::vector<Case> cases = {
        {folder, "it is a folder", [](mode_t m) { return S_ISDIR(m); }},
        {socketPath, "it is a socket, not a file", [](mode_t m) { return S_ISSOCK(m); }},
    };
    // A block device node needs root (the tests run as root here; elsewhere it is skipped).
    const QString block = Path("block");
    if (::mknod(QFile::encodeName(block).constData(), S_IFBLK | 0600, makedev(7, 200)) == 0)
        cases.push_back({block, "it is a block device (a disk or partition), not a file",
                         [](mode_t m) { return S_ISBLK(m); }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(SaveTargetOf(c.path).kind, SaveTarget::Kind::Refused);
        QString error;
        EXPECT_FALSE(SaveFileSafely(c.path, "x", &error));
        EXPECT_EQ(error, QString::fromLatin1(c.problem));
        EXPECT_TRUE(c.isKind(Mode(c.path)));
    }
    ::close(fd);
}

// A FIFO gets the bytes through the pipe and is still a FIFO afterwards.
TEST_F(SafeSave, FifoIsWrittenIntoAndStaysAFifo) {
    const QString fifo = Path("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(SaveTargetOf(fifo).kind, SaveTarget::Kind::Stream);
    const QByteArray bytes = QByteArray("report ").repeated(20000);  // more than a pipe holds
    QByteArray received;
    std::thread reader([&] {
        QFile in(fifo);
        if (in.open(QIODevice::ReadOnly))
            received = in.readAll();
    });
    QString error;
    const bool saved = SaveFileSafely(fifo, bytes, &error);
    reader.join();
    EXPECT_TRUE(saved) << error.toStdString();
    EXPECT_EQ(received, bytes);
    EXPECT_TRUE(S_ISFIFO(Mode(fifo)));
}

// A character device (a node of /dev/null, made here; mknod needs root, so it is skipped
// elsewhere) is written into and stays a device, also when reached through a link as
// /dev/stdout is.
TEST_F(SafeSave, CharacterDeviceIsWrittenIntoAndStaysADevice) {
    const QString node = Path("null");
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "mknod: " << std::strerror(errno);
    const QString link = Path("out");
    ASSERT_TRUE(QFile::link(node, link));
    for (const QString& target : {node, link}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_EQ(SaveTargetOf(target).kind, SaveTarget::Kind::Stream);
        QString error;
        EXPECT_TRUE(SaveFileSafely(target, "into the device", &error)) << error.toStdString();
        EXPECT_TRUE(S_ISCHR(Mode(node)));
    }
    EXPECT_TRUE(S_ISLNK(Mode(link)));
}

}  // namespace
