#pragma once
// What a PDF says, read back with pdftotext (poppler-utils).

#include <QChar>
#include <QProcess>
#include <QString>
#include <QStringList>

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
