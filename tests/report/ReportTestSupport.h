#pragma once
// Shared by the report tests: the application object, and reading a PDF back as text.

#include <QApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

// Created on first use and never destroyed (Qt statics must not outlive a torn-down app).
inline QApplication& ReportTestApp() {
    static int argc = 1;
    static char name[] = "test_report";
    static char* argv[] = {name, nullptr};
    static QApplication* const app = new QApplication(argc, argv);
    return *app;
}

// The text of every page of a PDF file, in page order (pdftotext ends each page with a form
// feed). Empty when pdftotext fails.
inline QStringList PdfPageTexts(const QString& pdfFile) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                   pdfFile, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QChar('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}
