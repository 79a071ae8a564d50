#pragma once
// Shared helpers of the fuzz targets: the invariant check that aborts (libFuzzer then keeps the
// input that broke it), the input as Qt bytes, the one QCoreApplication and the scratch folder of a
// target.

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                 \
    do {                                                                                      \
        if (!(condition)) {                                                                   \
            std::fprintf(stderr, "fuzz invariant broken: %s (%s:%d)\n", #condition, __FILE__, \
                         __LINE__);                                                           \
            std::abort();                                                                     \
        }                                                                                     \
    } while (false)

inline QByteArray FuzzBytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The application object Qt's text codecs, locale and file classes expect; created once from
// LLVMFuzzerInitialize (libFuzzer's own arguments are left alone by Qt).
inline void EnsureCoreApplication(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
}

// A folder of the target's own for the files it reads, removed when the target ends.
inline QString ScratchFolder() {
    static QTemporaryDir folder;
    FUZZ_CHECK(folder.isValid());
    return folder.path();
}

// Hex dump of bytes for the message of a broken invariant.
inline void PrintBytes(const char* label, const QByteArray& bytes) {
    std::fprintf(stderr, "%s (%lld bytes): %s\n", label, static_cast<long long>(bytes.size()),
                 bytes.left(512).toHex(' ').constData());
}
