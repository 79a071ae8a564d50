// ReadFileUpTo reads a file whole up to its limit, in pieces, and refuses anything beyond it:
// files around the limit (several pieces), an endless device that is no plain file, a missing
// file.
#include "lang/BoundedInput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Not a multiple of the reader's piece, so the last piece is a part one.
constexpr qint64 kLimit = 3 * 64 * 1024 + 17;

QByteArray Pattern(qint64 size) {
    QByteArray bytes(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

TEST(BoundedRead, PlainFilesUpToTheLimitReadWholeAndLargerOnesAreRefused) {
    struct Case {
        qint64 size;
        BoundedRead result;
    };
    const Case cases[] = {
        {0, BoundedRead::Ok},
        {1, BoundedRead::Ok},
        {64 * 1024, BoundedRead::Ok},
        {kLimit - 1, BoundedRead::Ok},
        {kLimit, BoundedRead::Ok},
        {kLimit + 1, BoundedRead::TooLarge},
        {4 * kLimit, BoundedRead::TooLarge},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("f%1").arg(c.size));
        const QByteArray content = Pattern(c.size);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(content), c.size);
        }
        QByteArray bytes("untouched");
        QString error;
        EXPECT_EQ(ReadFileUpTo(path, kLimit, &bytes, &error), c.result) << c.size;
        EXPECT_EQ(bytes, c.result == BoundedRead::Ok ? content : QByteArray("untouched")) << c.size;
        EXPECT_TRUE(error.isEmpty()) << c.size;
    }
}

TEST(BoundedRead, AnEndlessDeviceIsRefusedAtTheLimitAndAMissingFileFails) {
    QByteArray bytes;
    QString error;
    if (QFile::exists(QStringLiteral("/dev/zero"))) {
        EXPECT_EQ(ReadFileUpTo(QStringLiteral("/dev/zero"), kLimit, &bytes, &error),
                  BoundedRead::TooLarge);
    }
    QTemporaryDir dir;
    EXPECT_EQ(
        ReadFileUpTo(QDir(dir.path()).filePath(QStringLiteral("none")), kLimit, &bytes, &error),
        BoundedRead::Failed);
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
