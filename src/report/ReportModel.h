#pragma once
// A printed report described as data: parts of pages, each with a page header (title, a
// heading line and column captions) repeated on every page it spans, detail bands in order,
// and one footer for every page. Positions are worked out by the renderer (ReportRenderer.h),
// never placed by hand.

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

// A picture in a cell: a vector drawing (crisp in a PDF) or a bitmap. It is fitted into its
// cell keeping the aspect ratio of `size`. An empty picture draws nothing.
class ReportPicture {
public:
    using DrawFn = std::function<void(QPainter&, const QRectF&)>;

    ReportPicture() = default;
    ReportPicture(QImage image);  // NOLINT: a bitmap is a picture
    ReportPicture(DrawFn draw, QSizeF size);

    bool IsEmpty() const { return !m_draw && m_image.isNull(); }
    // The natural size; only its aspect ratio matters.
    QSizeF Size() const { return m_size; }
    // Draws into `target` (already fitted to the aspect ratio).
    void Draw(QPainter& painter, const QRectF& target) const;

private:
    QImage m_image;
    DrawFn m_draw;
    QSizeF m_size;
};

// One cell of a detail row: text, a picture, or a picture with text right of it.
struct ReportCell {
    QString text;
    ReportPicture picture;
    // A picture with text beside it: at most this tall, in millimetres (0: as tall as the row).
    double pictureMaxMm = 0;

    ReportCell() = default;
    ReportCell(QString t) : text(std::move(t)) {}              // NOLINT
    ReportCell(const char* t) : text(QString::fromUtf8(t)) {}  // NOLINT
    ReportCell(ReportPicture p, QString t = {}) : text(std::move(t)), picture(std::move(p)) {}
};

struct ReportColumn {
    QString caption;
    double width = 1.0;  // share of the page width, relative to the other columns
    Qt::Alignment alignment = Qt::AlignLeft;
};

struct ReportBand {
    enum class Kind {
        Row,         // cells, one per column
        Heading,     // a bold section heading (`label`)
        LabelValue,  // `label` and `value` on one line
        Note,        // `label` as a paragraph over the whole width
        PageBreak,   // the next band starts a new page
    };
    Kind kind = Kind::Row;
    std::vector<ReportCell> cells;
    QString label;
    QString value;
    double minHeightMm = 0;  // rows: at least this tall (pictures fill it)
};

// A run of pages with one page header. Every part starts on a new page.
struct ReportPart {
    QString title;
    QString subtitle;  // a line under the title, repeated with it on every page; may be empty
    std::vector<ReportColumn> columns;
    bool ruled = false;  // frame every cell of the detail rows (a ruled table)
    std::vector<ReportBand> bands;

    void AddRow(std::vector<ReportCell> cells, double minHeightMm = 0);
    void AddHeading(const QString& heading);
    void AddLabelValue(const QString& label, const QString& value);
    // A heading followed by its label and value lines.
    void AddSection(const QString& heading, const std::vector<std::pair<QString, QString>>& lines);
    void AddNote(const QString& text);
    void AddPageBreak();
};

// The foot of every page. Without either text the page number alone stands in the middle.
struct ReportFooter {
    QString text;  // on the left: what the report is about, when and by whom it was made
    // On the right: the page number and the page count fill its first and second "%d"
    // ("Page %d of %d").
    QString pageFormat;

    bool IsEmpty() const { return text.isEmpty() && pageFormat.isEmpty(); }
};

struct Report {
    QString documentTitle;  // the PDF's title and the preview's caption
    std::vector<ReportPart> parts;
    ReportFooter footer;
};
