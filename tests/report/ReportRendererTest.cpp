// The report renderer: pages, page header and footer, automatic and explicit page breaks,
// nothing painted outside the margins.

#include "report/ReportRenderer.h"
#include "support/PdfText.h"
#include "support/WindowTestSupport.h"

#include <QImage>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds one ruled table with column weights 1, 3 and 1 and the given number of rows. The first
// cell is "R" plus the row number padded to three digits (row 7 gives "R007"), so every label of
// up to 999 rows has the same length and none is a substring of another. The last cell is the row
// number times 7, so row 3 gives "21".
Report TableReport(int rows) {
    Report report;
    report.documentTitle = QStringLiteral("Table");
    ReportPart& part = report.parts.emplace_back();
    part.title = QStringLiteral("REPORT TITLE");
    part.ruled = true;
    part.columns = {{QStringLiteral("Number"), 1, Qt::AlignHCenter},
                    {QStringLiteral("Caption"), 3, Qt::AlignLeft},
                    {QStringLiteral("Amount"), 1, Qt::AlignRight}};
    for (int i = 1; i <= rows; ++i) {
        part.AddRow({QStringLiteral("R%1").arg(i, 3, 10, QChar('0')),
                     QStringLiteral("Caption of row %1").arg(i), QString::number(i * 7)});
    }
    return report;
}

// Returns the last line of a page's extracted text that is not blank, trimmed, or an empty string
// if there is none. SkipEmptyParts drops only empty lines, so the loop also removes lines made
// only of spaces.
QString LastLine(const QString& page) {
    QStringList lines = page.split(QChar('\n'), Qt::SkipEmptyParts);
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

// The printable area of A4 with 10 mm margins at `dpi`, as an image device would have it.
ReportPageGeometry A4Geometry(double dpi) {
    // perMm converts millimetres to device pixels. At 300 dpi it is about 11.81, so the 190 by 277
    // mm body (A4 minus 10 mm on each side) is about 2244 by 3272 pixels.
    const double perMm = dpi / 25.4;
    return {QSizeF(190 * perMm, 277 * perMm), perMm};
}

class ReportRendererTest : public WindowTest {};

TEST_F(ReportRendererTest, ManyRowsFlowOntoPagesWithHeaderAndPageNumberOnEach) {
    const Report report = TableReport(150);
    const QString file = Path(QStringLiteral("table.pdf"));
    QString error;
    ASSERT_TRUE(WriteReportPdf(report, file, &error)) << error.toStdString();

    // A second writer with the same page layout lets ReportPageCount count pages independently,
    // and the written PDF must have exactly that many.
    QPdfWriter writer(Path(QStringLiteral("count.pdf")));
    ApplyReportPageLayout(writer);
    const int pageCount = ReportPageCount(report, writer);
    EXPECT_GT(pageCount, 2);

    const QStringList pages = PdfPageTexts(file);
    ASSERT_EQ(pages.size(), pageCount);
    // nextRow walks the row labels in order. Each page must contain at least one row continuing
    // from the previous page, and after the last page all 150 rows have been seen, so nextRow ends
    // at 151.
    int nextRow = 1;
    for (int p = 0; p < pages.size(); ++p) {
        const QString& text = pages[p];
        EXPECT_TRUE(text.contains(QStringLiteral("REPORT TITLE"))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("Number"))) << p;
        EXPECT_TRUE(text.contains(QStringLiteral("Amount"))) << p;
        // The last text line of page p is its 1-based page number.
        EXPECT_EQ(LastLine(text), QString::number(p + 1));
        // Rows continue where the previous page stopped, none lost or repeated.
        const int before = nextRow;
        while (nextRow <= 150 &&
               text.contains(QStringLiteral("R%1").arg(nextRow, 3, 10, QChar('0'))))
            ++nextRow;
        EXPECT_GT(nextRow, before) << "page " << p + 1 << " has no rows";
    }
    EXPECT_EQ(nextRow, 151);
}

TEST_F(ReportRendererTest, PagesStartAtPartsAndExplicitBreaks) {
    struct Case {
        const char* name;
        int firstPartBreaks;
        int secondPartRows;  // -1: no second part
        int pages;
    };
    // Each explicit break adds a page, and each part after the first starts on a new page even
    // with zero rows. For example, one break plus an empty second part gives 1 + 1 + 1 = 3 pages.
    const Case cases[] = {
        {"one part", 0, -1, 1},
        {"a page break", 1, -1, 2},
        {"two breaks", 2, -1, 3},
        {"second part", 0, 1, 2},
        {"empty second part still has its page", 1, 0, 3},
    };
    for (const Case& c : cases) {
        Report report;
        ReportPart& first = report.parts.emplace_back();
        first.title = QStringLiteral("First");
        first.AddSection(QStringLiteral("Heading"),
                         {{QStringLiteral("Label"), QStringLiteral("Value")}});
        for (int i = 0; i < c.firstPartBreaks; ++i) {
            first.AddPageBreak();
            first.AddLabelValue(QStringLiteral("After"), QString::number(i));
        }
        if (c.secondPartRows >= 0) {
            ReportPart& second = report.parts.emplace_back();
            second.title = QStringLiteral("Second");
            second.columns = {{QStringLiteral("A")}, {QStringLiteral("B")}};
            for (int i = 0; i < c.secondPartRows; ++i)
                second.AddRow({QStringLiteral("a"), QStringLiteral("b")});
        }
        // With no device the layout still counts pages, and the count must match the PDF written
        // from the same report.
        const ReportLayout layout(report, A4Geometry(300), nullptr);
        EXPECT_EQ(layout.PageCount(), c.pages) << c.name;

        const QString file = Path(QStringLiteral("parts.pdf"));
        ASSERT_TRUE(WriteReportPdf(report, file));
        const QStringList pages = PdfPageTexts(file);
        ASSERT_EQ(pages.size(), c.pages) << c.name;
        // The last page belongs to the last part: "Second" when that part exists, otherwise
        // "First".
        EXPECT_TRUE(pages.last().contains(c.secondPartRows >= 0 ? QStringLiteral("Second")
                                                                : QStringLiteral("First")))
            << c.name;
    }
}

TEST_F(ReportRendererTest, BandsStayInTheBodyInOrder) {
    const Report report = TableReport(120);
    const ReportLayout layout(report, A4Geometry(300), nullptr);
    int expectedBand = 0;
    for (int p = 0; p < layout.PageCount(); ++p) {
        // Every page's bands are expected to start at the same body top and stack without gaps.
        // Each top equals the previous top plus the previous height, and band indices run on
        // across pages.
        double y = layout.BodyTop(0);
        for (const ReportLayout::Placement& placed : layout.PageBands(p)) {
            EXPECT_EQ(placed.band, expectedBand++);
            EXPECT_DOUBLE_EQ(placed.top, y);
            y += placed.height;
        }
        // The stack may not pass the body bottom; 1e-6 absorbs rounding in the summed heights.
        EXPECT_LE(y, layout.BodyBottom() + 1e-6);
    }
    // All 120 rows are placed exactly once, in order, one band each.
    EXPECT_EQ(expectedBand, 120);
}

// Paints every page on an A4 image at 100 dpi with the origin moved to the margin and checks
// that every pixel of the margin stayed white.
TEST_F(ReportRendererTest, NothingIsPaintedInTheMargins) {
    Report report = TableReport(60);
    ReportPart& part = report.parts.front();
    // A picture that paints far beyond the rectangle it is given, a long word that cannot be
    // wrapped and a band taller than a page.
    part.AddRow({QStringLiteral("x"), QString(200, QChar('W')),
                 ReportCell(ReportPicture(
                     [](QPainter& painter, const QRectF& r) {
                         // Fills 5000 pixels beyond the given rectangle on every side, so only
                         // clipping by the layout can keep the picture inside the body.
                         painter.fillRect(r.adjusted(-5000, -5000, 5000, 5000), Qt::black);
                     },
                     QSizeF(2, 1)))});
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("line %1").arg(i);
    // Four hundred short words in one cell make a band taller than a whole page.
    part.AddRow({QStringLiteral("tall"), lines.join(QChar(' ')), QString()});
    part.AddRow({QStringLiteral("last"), QString(), QString()});
    // The same with a heading line and a footer of several lines.
    Report withFooter = report;
    // A 300-character subtitle and a 60-word footer both wrap onto several lines, which pushes the
    // body's top and bottom inwards.
    withFooter.parts.front().subtitle = QString(300, QChar('S'));
    withFooter.footer = {QStringList(60, QStringLiteral("footer")).join(QChar(' ')),
                         QStringLiteral("Page %d of %d")};

    constexpr double kDpi = 100;
    const double perMm = kDpi / 25.4;
    // The probe carries the 100 dpi resolution (about 3937 dots per metre) and is given to the
    // layout as its measuring device, so text is measured at the resolution of the pages painted
    // below.
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(qRound(kDpi / 0.0254));
    probe.setDotsPerMeterY(qRound(kDpi / 0.0254));
    for (const Report* shown : {&report, &withFooter}) {
        SCOPED_TRACE(shown == &report ? "page number only" : "footer");
        const ReportLayout layout(*shown, A4Geometry(kDpi), &probe);
        ASSERT_GT(layout.PageCount(), 2);

        // At 100 dpi perMm is about 3.937, so the page is 827 by 1169 pixels. inside is QRect(39,
        // 39, 749, 1091). Flooring the corner and ceiling the size widens it outwards, so
        // anti-aliased pixels on the margin edge still count as inside.
        const QSize pageSize(qRound(210 * perMm), qRound(297 * perMm));
        const QRect inside(qFloor(10 * perMm), qFloor(10 * perMm), qCeil(190 * perMm),
                           qCeil(277 * perMm));
        for (int p = 0; p < layout.PageCount(); ++p) {
            QImage page(pageSize, QImage::Format_RGB32);
            page.setDotsPerMeterX(probe.dotsPerMeterX());
            page.setDotsPerMeterY(probe.dotsPerMeterY());
            page.fill(Qt::white);
            {
                QPainter painter(&page);
                // The layout paints relative to the body's corner, as on a printer whose origin is
                // the printable area, so the painter is moved by the margin.
                painter.translate(10 * perMm, 10 * perMm);
                layout.PaintPage(painter, p);
            }
            int outside = 0;
            int painted = 0;
            for (int y = 0; y < page.height(); ++y) {
                for (int x = 0; x < page.width(); ++x) {
                    // Any pixel that is not pure white counts as painted, including anti-aliased
                    // grey.
                    if (page.pixel(x, y) == qRgb(255, 255, 255))
                        continue;
                    ++painted;
                    if (!inside.contains(x, y))
                        ++outside;
                }
            }
            EXPECT_EQ(outside, 0) << "page " << p + 1;
            // Every page must paint something, so an empty page cannot pass the margin check.
            EXPECT_GT(painted, 0) << "page " << p + 1;
        }
    }
}

TEST_F(ReportRendererTest, AHeadingLineUnderTheTitleAndTheFooterOnEveryPage) {
    Report report = TableReport(150);
    report.parts.front().subtitle = QStringLiteral("Project Name: Harbour View");
    report.parts.front().AddNote(QStringLiteral("A note after the table."));
    const QString made = QStringLiteral("Created: 2025-03-01 14:05");
    report.footer = {made, QStringLiteral("Page %d of %d")};

    const ReportLayout layout(report, A4Geometry(300), nullptr);
    const QString file = Path(QStringLiteral("footer.pdf"));
    ASSERT_TRUE(WriteReportPdf(report, file));
    const QStringList pages = PdfPageTexts(file);
    ASSERT_EQ(pages.size(), layout.PageCount());
    ASSERT_GT(pages.size(), 2);
    for (int p = 0; p < pages.size(); ++p) {
        // The first two text lines must be the title and subtitle on every page, so the heading
        // line is repeated with the title.
        const QStringList lines = pages[p].split(QChar('\n'), Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0].trimmed(), QStringLiteral("REPORT TITLE")) << p;
        EXPECT_EQ(lines[1].trimmed(), QStringLiteral("Project Name: Harbour View")) << p;
        const QString footer = LastLine(pages[p]);
        EXPECT_TRUE(footer.startsWith(made)) << footer.toStdString();
        // Both %d placeholders are replaced by the page number and the page total; the second of
        // four pages ends with "Page 2 of 4".
        EXPECT_TRUE(footer.endsWith(QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages.size())))
            << footer.toStdString();
    }
    // The note is added after the last row, so it lands on the final page.
    EXPECT_TRUE(pages.last().contains(QStringLiteral("A note after the table.")));
}

TEST_F(ReportRendererTest, PicturesKeepTheirAspectRatioInsideTheirCell) {
    Report report;
    ReportPart& part = report.parts.emplace_back();
    part.columns = {{QStringLiteral("Wide"), 1}, {QStringLiteral("Beside text"), 1}};
    std::vector<QRectF> targets;
    // The recorder only stores each rectangle the layout hands to a picture.
    const auto recorder = [&targets](QPainter&, const QRectF& r) { targets.push_back(r); };
    part.AddRow({ReportCell(ReportPicture(recorder, QSizeF(391, 209))),
                 ReportCell(ReportPicture(recorder, QSizeF(1, 1)), QStringLiteral("[BUTTON-1]"))},
                20);
    const ReportLayout layout(report, A4Geometry(300), nullptr);
    // The image is only a paint target; the rectangles come from the layout built at 300 dpi.
    QImage page(10, 10, QImage::Format_RGB32);
    QPainter painter(&page);
    layout.PaintPage(painter, 0);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_NEAR(targets[0].width() / targets[0].height(), 391.0 / 209.0, 1e-6);
    EXPECT_NEAR(targets[1].width(), targets[1].height(), 1e-6);
    // The two columns have equal weights, so the first ends at half the body width, about 1122
    // pixels at 300 dpi. Each picture must stay on its own side of that line.
    const double columnWidth = A4Geometry(300).paintSize.width() / 2;
    EXPECT_LT(targets[0].right(), columnWidth);
    EXPECT_GT(targets[1].left(), columnWidth);
}

}  // namespace
