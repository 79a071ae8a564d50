#pragma once
// The application object Qt's SQL plugins and QProcess want, made once for a test program that
// has none (gtest_main makes none).

#include <QCoreApplication>

inline void EnsureApplication() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "kv450-test";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
}
