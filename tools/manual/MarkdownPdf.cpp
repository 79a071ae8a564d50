#include "MarkdownPdf.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The widest a picture is drawn, in document units: a little less than the text width of an
// A4 page between the 2 cm margins the printing of a QTextDocument keeps.
constexpr qreal kMaxImageWidth = 600;
constexpr qreal kTextPointSize = 10;
constexpr qreal kCodePointSize = 8.5;

// Every picture no wider than the text: each image fragment gets a width and height of its
// own, in its picture's proportions.
void FitImages(QTextDocument& document) {
    std::vector<std::pair<QTextFragment, QTextImageFormat>> images;
    for (QTextBlock block = document.begin(); block != document.end(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat())
                images.emplace_back(fragment, fragment.charFormat().toImageFormat());
        }
    }
    for (auto& [fragment, format] : images) {
        const QImage image =
            document.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
        if (image.isNull() || image.width() <= 0)
            continue;
        const qreal width = std::min<qreal>(image.width(), kMaxImageWidth);
        format.setWidth(width);
        format.setHeight(width * image.height() / image.width());
        QTextCursor cursor(&document);
        cursor.setPosition(fragment.position());
        cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
}

// Tables across the text width with thin single rules, some room in the cells, and a shaded
// caption row that is repeated when a table runs onto the next page.
void StyleTables(QTextDocument& document) {
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (table == nullptr)
            continue;
        QTextTableFormat format = table->format();
        format.setBorderCollapse(true);
        format.setBorder(0.5);
        format.setBorderBrush(QColor(0x99, 0x99, 0x99));
        format.setCellSpacing(0);
        format.setCellPadding(3);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setHeaderRowCount(1);
        table->setFormat(format);
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(0, column);
            QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            cellFormat.setBackground(QColor(0xe6, 0xec, 0xf2));
            cell.setFormat(cellFormat);
        }
    }
}

// Code blocks a little smaller than the text and never wrapped, so a configuration file or a
// command line (up to about 95 characters) reads as one line, as it must be typed.
void StyleCodeBlocks(QTextDocument& document) {
    for (QTextBlock block = document.begin(); block != document.end(); block = block.next()) {
        if (!block.blockFormat().hasProperty(QTextFormat::BlockCodeLanguage))
            continue;
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setNonBreakableLines(true);
        cursor.setBlockFormat(format);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat smaller;
        smaller.setFontPointSize(kCodePointSize);
        cursor.mergeCharFormat(smaller);
    }
}

QString FirstHeading(const QTextDocument& document) {
    for (QTextBlock block = document.begin(); block != document.end(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0)
            return block.text();
    }
    return QString();
}

bool HoldsImage(const QTextBlock& block) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isImageFormat())
            return true;
    }
    return false;
}

// Every chapter (a heading of level 1) but the first starts on a new page, and so does a
// section whose heading a picture follows directly, so that no heading is left alone at the
// foot of a page above its picture.
void BreakPages(QTextDocument& document) {
    bool first = true;
    for (QTextBlock block = document.begin(); block != document.end(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 0)
            continue;
        const bool chapter = level == 1 && !first;
        const bool aboveImage = level > 1 && block.next().isValid() && HoldsImage(block.next());
        first = false;
        if (!chapter && !aboveImage)
            continue;
        QTextBlockFormat format = block.blockFormat();
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(block).setBlockFormat(format);
    }
}

}  // namespace

QStringList MarkdownImageNames(const QString& markdown) {
    static const QRegularExpression image(QStringLiteral(R"(!\[[^\]]*\]\(\s*<?([^)\s>]+))"));
    QStringList names;
    for (const QRegularExpressionMatch& match : image.globalMatch(markdown)) {
        const QString name = match.captured(1);
        if (!names.contains(name))
            names << name;
    }
    return names;
}

QString WriteManualPdf(const ManualPdfRequest& request) {
    QFile input(request.markdownFile);
    if (!input.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(request.markdownFile, input.errorString());
    const QString markdown = QString::fromUtf8(input.readAll());

    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(kTextPointSize);
    document.setDefaultFont(font);
    // Reading the Markdown clears the document's resources: the pictures come after it. A
    // missing one stops the build instead of leaving a hole.
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    const QDir folder(request.imageFolder);
    QStringList missing;
    for (const QString& name : MarkdownImageNames(markdown)) {
        const QImage image(folder.filePath(name));
        if (image.isNull())
            missing << name;
        else
            document.addResource(QTextDocument::ImageResource, QUrl(name), image);
    }
    if (!missing.isEmpty())
        return QStringLiteral("pictures missing or unreadable in %1: %2")
            .arg(folder.absolutePath(), missing.join(QStringLiteral(", ")));
    FitImages(document);
    StyleTables(document);
    StyleCodeBlocks(document);
    BreakPages(document);

    QSaveFile output(request.pdfFile);
    if (!output.open(QIODevice::WriteOnly))
        return QStringLiteral("%1: %2").arg(request.pdfFile, output.errorString());
    {
        QPdfWriter writer(&output);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // Printing a document without a page size of its own keeps 2 cm on every side and
        // numbers the pages in the bottom margin.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setResolution(300);
        writer.setTitle(request.title.isEmpty() ? FirstHeading(document) : request.title);
        writer.setCreator(QStringLiteral("kv450manual"));
        document.print(&writer);
    }
    if (!output.commit())
        return QStringLiteral("%1: %2").arg(request.pdfFile, output.errorString());
    return QString();
}
