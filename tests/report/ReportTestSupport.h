#pragma once
// Shared by the report tests: the application object, and reading a PDF back as text.

#include <QApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include "PdfText.h"

// Created on first use and never destroyed (Qt statics must not outlive a torn-down app).
inline QApplication& ReportTestApp() {
    static int argc = 1;
    static char name[] = "test_report";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}
