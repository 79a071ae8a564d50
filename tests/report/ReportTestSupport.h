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

// The pages of a PDF as plain text: ligatures ("fi") as their letters.
inline QStringList PdfPlainPageTexts(const QString& pdfFile) {
    QStringList pages = PdfPageTexts(pdfFile);
    for (QString& page : pages)
        page = page.normalized(QString::NormalizationForm_KC);
    return pages;
}

// The last line of a page's text with something on it, trimmed: the footer.
inline QString LastLine(const QString& page) {
    QStringList lines = page.split(QChar('\n'), Qt::SkipEmptyParts);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}
