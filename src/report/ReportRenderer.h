#pragma once
// Paints a Report (ReportModel.h) page by page with QPainter: on a PDF writer, a printer or,
// for tests, an image. Pages are A4 portrait with 10 mm margins unless the device was set up
// otherwise (the preview's page setup); each page has the header band of its part (centred
// bold title, the heading line under it, column captions between vertical rules), detail bands
// flowing onto new pages as needed, and the report's footer: its text on the left and "page N
// of M" on the right under a rule, or the centred page number alone when the report has none.

#include "report/ReportModel.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <vector>

class QPagedPaintDevice;
class QPaintDevice;

inline constexpr double kReportMarginMm = 10.0;

// The printable area: its size in device units (origin at its top-left corner) and the
// device's resolution.
struct ReportPageGeometry {
    QSizeF paintSize;
    double unitsPerMm = 1.0;
};

// The pages of one report on one page geometry, worked out once.
class ReportLayout {
public:
    // `fontDevice` is the device the text is measured for (the one painted on later); without
    // one, text is measured at the geometry's resolution.
    ReportLayout(const Report& report, const ReportPageGeometry& geometry,
                 QPaintDevice* fontDevice);

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    // Paints page `index` (0-based) with the painter's origin at the printable area's top-left.
    void PaintPage(QPainter& painter, int index) const;

    // Where a detail band landed: its part and band index, top and height in device units.
    struct Placement {
        int part = 0;
        int band = 0;
        double top = 0;
        double height = 0;
    };
    const std::vector<Placement>& PageBands(int index) const { return m_pages.at(index).bands; }
    // The body area between header and footer of the pages of a part.
    double BodyTop(int part) const { return m_headerHeights.at(part); }
    double BodyBottom() const { return m_bodyBottom; }

private:
    struct Page {
        int part = 0;
        std::vector<Placement> bands;
    };
    struct Fonts {
        QFont title, subtitle, caption, body, heading, footer;
    };

    double Mm(double mm) const { return mm * m_geometry.unitsPerMm; }
    double WidestWord(const QFont& font, const QString& text) const;
    QFont CaptionFont(const ReportPart& part) const;
    int CaptionFlags(const QFont& font, const QString& caption, double width) const;
    std::vector<double> ColumnEdges(const ReportPart& part) const;
    // Word-wrapped, or wrapped as `flags` say.
    double TextHeight(const QFont& font, double width, const QString& text) const;
    double TextHeight(const QFont& font, double width, const QString& text, int flags) const;
    double HeaderGap(const ReportPart& part) const;
    double HeaderHeight(int partIndex) const;
    double BandHeight(const ReportPart& part, const ReportBand& band) const;
    QString PageText(int pageNumber) const;
    double FooterPageWidth() const;
    double FooterHeight() const;
    void Paginate();

    void PaintHeader(QPainter& painter, int partIndex) const;
    void PaintFooter(QPainter& painter, int pageNumber) const;
    void PaintBand(QPainter& painter, const ReportPart& part, const ReportBand& band,
                   const QRectF& rect) const;
    void PaintRow(QPainter& painter, const ReportPart& part, const ReportBand& band,
                  const QRectF& rect) const;
    void PaintCell(QPainter& painter, const ReportCell& cell, Qt::Alignment alignment,
                   const QRectF& rect) const;

    const Report& m_report;
    ReportPageGeometry m_geometry;
    QImage m_probe;  // the measuring device when none was given
    QPaintDevice* m_fontDevice;
    Fonts m_fonts;
    double m_contentWidth = 0;
    double m_footerHeight = 0;
    double m_bodyBottom = 0;
    std::vector<QFont> m_captionFonts;  // of each part
    std::vector<double> m_headerHeights;
    std::vector<Page> m_pages;
};

// Sets A4 portrait with 10 mm margins.
void ApplyReportPageLayout(QPagedPaintDevice& device);
// The printable area of a device as it is set up now.
ReportPageGeometry PageGeometryOf(const QPagedPaintDevice& device);

// Page count of the report on the device as it is set up now.
int ReportPageCount(const Report& report, QPagedPaintDevice& device);
// Paints every page on the device as it is set up now. False when the device cannot be
// painted on (for example a PDF writer whose file cannot be opened).
bool RenderReport(const Report& report, QPagedPaintDevice& device);

// The report as PDF bytes (A4 portrait, 10 mm margins). Needs a QGuiApplication, which may
// run on the offscreen platform.
QByteArray ReportPdfBytes(const Report& report);
// Writes the PDF to a file; an existing file is replaced only when all was written. On failure
// returns false and puts the
// message (file name and the system's error text) in `error`.
bool WriteReportPdf(const Report& report, const QString& fileName, QString* error = nullptr);
