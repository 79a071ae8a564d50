#pragma once
// The one application object of the test_namelist binary (widgets need it, pictures need a
// GUI application for fonts).

#include <QApplication>

// Created on first use and deliberately never destroyed: Qt's own statics (input devices made
// for synthetic key events) must not outlive an application torn down at exit.
inline QApplication& NameListTestApp() {
    static int argc = 1;
    static char name[] = "test_namelist";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}
