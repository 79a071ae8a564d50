#pragma once
// The one application object of the test_namelist binary (widgets need it, pictures need a
// GUI application for fonts).

#include <QApplication>

inline QApplication& NameListTestApp() {
    static int argc = 1;
    static char name[] = "test_namelist";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}
