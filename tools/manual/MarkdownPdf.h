#pragma once
// The user manual from Markdown to PDF with Qt's own Markdown reader and PDF writer: A4, the
// pictures the text names taken from one folder and shrunk to the text width, page numbers
// at the foot of every page. Needs a QGuiApplication (any platform, offscreen too).

#include <QString>
#include <QStringList>

struct ManualPdfRequest {
    QString markdownFile;  // UTF-8, GitHub dialect (tables, fenced code)
    QString imageFolder;   // where "![caption](name.png)" finds name.png
    QString pdfFile;
    QString title;  // the PDF's document title; empty: the text of the first heading
};

// The picture names a Markdown text refers to, in order, each once ("![caption](name.png)").
QStringList MarkdownImageNames(const QString& markdown);

// Writes the PDF (whole or not at all). Returns an empty text on success, otherwise why
// nothing was written: the Markdown file cannot be read, a picture it names is missing or
// unreadable, or the PDF cannot be written.
QString WriteManualPdf(const ManualPdfRequest& request);
