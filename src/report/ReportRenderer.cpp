#include "ReportRenderer.h"

#include "DeviceFileError.h"
#include "FileIo.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <numeric>

namespace {

// Sizes of the page furniture, in millimetres.
constexpr double kPadMm = 1.0;          // inside every cell
constexpr double kEdgeMm = 0.3;         // keeps rule lines inside the printable area
constexpr double kTitleGapMm = 3.0;     // below the title
constexpr double kHeaderGapMm = 2.0;    // below the header band
constexpr double kFooterGapMm = 3.0;    // above the page number
constexpr double kRuleMm = 0.2;         // line width of rules
constexpr double kPictureRowMm = 12.0;  // a picture row without a height of its own
constexpr double kHeadingGapMm = 4.0;   // above a section heading
constexpr double kLabelIndentMm = 6.0;  // label lines under a heading
constexpr double kLineGapMm = 1.5;      // below a label line
constexpr double kLabelShare = 0.4;     // label column of a label line

constexpr int kWrap = Qt::TextWordWrap;

QFont MakeFont(double pointSize, bool bold) {
    QFont font = QGuiApplication::font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QRectF FitInto(QSizeF natural, const QRectF& area, Qt::Alignment alignment) {
    if (natural.isEmpty())
        natural = area.size();
    const QSizeF size = natural.scaled(area.size(), Qt::KeepAspectRatio);
    double x = area.left();
    if (alignment & Qt::AlignHCenter)
        x += (area.width() - size.width()) / 2;
    else if (alignment & Qt::AlignRight)
        x = area.right() - size.width();
    return {x, area.top() + (area.height() - size.height()) / 2, size.width(), size.height()};
}

}  // namespace

ReportLayout::ReportLayout(const Report& report, const ReportPageGeometry& geometry,
                           QPaintDevice* fontDevice)
    : m_report(report), m_geometry(geometry), m_fontDevice(fontDevice) {
    if (!m_fontDevice) {
        m_probe = QImage(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(m_geometry.unitsPerMm * 1000);
        m_probe.setDotsPerMeterX(dotsPerMeter);
        m_probe.setDotsPerMeterY(dotsPerMeter);
        m_fontDevice = &m_probe;
    }
    m_fonts.title = MakeFont(16, true);
    m_fonts.caption = MakeFont(9, true);
    m_fonts.body = MakeFont(9, false);
    m_fonts.heading = MakeFont(11, true);
    m_fonts.footer = MakeFont(8, false);
    m_contentWidth = std::max(0.0, m_geometry.paintSize.width() - 2 * Mm(kEdgeMm));
    const double footer = QFontMetricsF(m_fonts.footer, m_fontDevice).height() + Mm(kFooterGapMm);
    m_bodyBottom = m_geometry.paintSize.height() - Mm(kEdgeMm) - footer;
    for (const ReportPart& part : m_report.parts)
        m_headerHeights.push_back(HeaderHeight(part));
    Paginate();
}

std::vector<double> ReportLayout::ColumnEdges(const ReportPart& part) const {
    std::vector<double> edges{Mm(kEdgeMm)};
    if (part.columns.empty()) {
        // Rows of a part without columns have one cell over the whole width.
        edges.push_back(edges.back() + m_contentWidth);
        return edges;
    }
    double total = 0;
    for (const ReportColumn& column : part.columns)
        total += std::max(0.0, column.width);
    for (const ReportColumn& column : part.columns) {
        const double share =
            total > 0 ? std::max(0.0, column.width) / total : 1.0 / double(part.columns.size());
        edges.push_back(edges.back() + share * m_contentWidth);
    }
    return edges;
}

double ReportLayout::TextHeight(const QFont& font, double width, const QString& text) const {
    const QFontMetricsF metrics(font, m_fontDevice);
    if (text.isEmpty() || width <= 0)
        return metrics.height();
    return metrics.boundingRect(QRectF(0, 0, width, 1e9), kWrap, text).height();
}

double ReportLayout::HeaderGap(const ReportPart& part) const {
    // The captions of a ruled table close up to its first row.
    return part.ruled && !part.columns.empty() ? 0.0 : Mm(kHeaderGapMm);
}

double ReportLayout::HeaderHeight(const ReportPart& part) const {
    double height = Mm(kEdgeMm);
    if (!part.title.isEmpty())
        height += TextHeight(m_fonts.title, m_contentWidth, part.title) + Mm(kTitleGapMm);
    if (!part.columns.empty()) {
        const std::vector<double> edges = ColumnEdges(part);
        double captions = 0;
        for (std::size_t c = 0; c < part.columns.size(); ++c) {
            const double width = edges[c + 1] - edges[c] - 2 * Mm(kPadMm);
            captions =
                std::max(captions, TextHeight(m_fonts.caption, width, part.columns[c].caption));
        }
        height += captions + 2 * Mm(kPadMm);
    }
    return height + HeaderGap(part);
}

double ReportLayout::BandHeight(const ReportPart& part, const ReportBand& band) const {
    switch (band.kind) {
        case ReportBand::Kind::PageBreak:
            return 0;
        case ReportBand::Kind::Heading:
            return Mm(kHeadingGapMm) + TextHeight(m_fonts.heading, m_contentWidth, band.label) +
                   Mm(kLineGapMm);
        case ReportBand::Kind::LabelValue: {
            const double labelWidth = m_contentWidth * kLabelShare - Mm(kLabelIndentMm);
            const double valueWidth = m_contentWidth * (1 - kLabelShare);
            return std::max(TextHeight(m_fonts.body, labelWidth, band.label),
                            TextHeight(m_fonts.body, valueWidth, band.value)) +
                   Mm(kLineGapMm);
        }
        case ReportBand::Kind::Row:
            break;
    }
    const std::vector<double> edges = ColumnEdges(part);
    double height = Mm(band.minHeightMm);
    for (std::size_t c = 0; c < band.cells.size() && c + 1 < edges.size(); ++c) {
        const ReportCell& cell = band.cells[c];
        double textWidth = edges[c + 1] - edges[c] - 2 * Mm(kPadMm);
        if (!cell.picture.IsEmpty()) {
            if (band.minHeightMm <= 0)
                height = std::max(height, Mm(kPictureRowMm));
            if (!cell.text.isEmpty())
                textWidth /= 2;
        }
        if (!cell.text.isEmpty() || cell.picture.IsEmpty())
            height =
                std::max(height, TextHeight(m_fonts.body, textWidth, cell.text) + 2 * Mm(kPadMm));
    }
    return height;
}

void ReportLayout::Paginate() {
    for (int p = 0; p < int(m_report.parts.size()); ++p) {
        const ReportPart& part = m_report.parts[p];
        const double top = m_headerHeights[p];
        m_pages.push_back({p, {}});
        double y = top;
        for (int b = 0; b < int(part.bands.size()); ++b) {
            const ReportBand& band = part.bands[b];
            if (band.kind == ReportBand::Kind::PageBreak) {
                m_pages.push_back({p, {}});
                y = top;
                continue;
            }
            // A band taller than a whole page gets a page of its own and is cut off there.
            const double height = std::min(BandHeight(part, band), m_bodyBottom - top);
            if (y + height > m_bodyBottom && !m_pages.back().bands.empty()) {
                m_pages.push_back({p, {}});
                y = top;
            }
            m_pages.back().bands.push_back({p, b, y, height});
            y += height;
        }
    }
}

void ReportLayout::PaintPage(QPainter& painter, int index) const {
    const Page& page = m_pages.at(index);
    const ReportPart& part = m_report.parts.at(page.part);
    painter.save();
    PaintHeader(painter, page.part);
    for (const Placement& placed : page.bands) {
        const QRectF rect(Mm(kEdgeMm), placed.top, m_contentWidth, placed.height);
        painter.save();
        painter.setClipRect(rect.adjusted(-Mm(kRuleMm), -Mm(kRuleMm), Mm(kRuleMm), Mm(kRuleMm)));
        PaintBand(painter, part, part.bands[placed.band], rect);
        painter.restore();
    }
    PaintFooter(painter, index + 1);
    painter.restore();
}

void ReportLayout::PaintHeader(QPainter& painter, int partIndex) const {
    const ReportPart& part = m_report.parts.at(partIndex);
    double y = Mm(kEdgeMm);
    if (!part.title.isEmpty()) {
        const double height = TextHeight(m_fonts.title, m_contentWidth, part.title);
        painter.setFont(m_fonts.title);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(Mm(kEdgeMm), y, m_contentWidth, height),
                         Qt::AlignHCenter | Qt::AlignTop | kWrap, part.title);
        y += height + Mm(kTitleGapMm);
    }
    if (part.columns.empty())
        return;
    const std::vector<double> edges = ColumnEdges(part);
    const double bottom = m_headerHeights.at(partIndex) - HeaderGap(part);
    painter.setPen(QPen(Qt::black, Mm(kRuleMm)));
    painter.drawLine(QPointF(edges.front(), y), QPointF(edges.back(), y));
    painter.drawLine(QPointF(edges.front(), bottom), QPointF(edges.back(), bottom));
    for (double x : edges)
        painter.drawLine(QPointF(x, y), QPointF(x, bottom));
    painter.setFont(m_fonts.caption);
    for (std::size_t c = 0; c < part.columns.size(); ++c) {
        const QRectF cell = QRectF(edges[c], y, edges[c + 1] - edges[c], bottom - y)
                                .adjusted(Mm(kPadMm), Mm(kPadMm), -Mm(kPadMm), -Mm(kPadMm));
        painter.drawText(cell, Qt::AlignCenter | kWrap, part.columns[c].caption);
    }
}

void ReportLayout::PaintFooter(QPainter& painter, int pageNumber) const {
    painter.setFont(m_fonts.footer);
    painter.setPen(Qt::black);
    const double height = QFontMetricsF(m_fonts.footer, m_fontDevice).height();
    const double bottom = m_geometry.paintSize.height() - Mm(kEdgeMm);
    painter.drawText(QRectF(Mm(kEdgeMm), bottom - height, m_contentWidth, height),
                     Qt::AlignHCenter | Qt::AlignBottom, QString::number(pageNumber));
}

void ReportLayout::PaintBand(QPainter& painter, const ReportPart& part, const ReportBand& band,
                             const QRectF& rect) const {
    painter.setPen(Qt::black);
    switch (band.kind) {
        case ReportBand::Kind::PageBreak:
            return;
        case ReportBand::Kind::Heading:
            painter.setFont(m_fonts.heading);
            painter.drawText(rect.adjusted(0, Mm(kHeadingGapMm), 0, 0),
                             Qt::AlignLeft | Qt::AlignTop | kWrap, band.label);
            return;
        case ReportBand::Kind::LabelValue: {
            painter.setFont(m_fonts.body);
            const double split = rect.left() + rect.width() * kLabelShare;
            painter.drawText(QRectF(rect.left() + Mm(kLabelIndentMm), rect.top(),
                                    split - rect.left() - Mm(kLabelIndentMm), rect.height()),
                             Qt::AlignLeft | Qt::AlignTop | kWrap, band.label);
            painter.drawText(QRectF(split, rect.top(), rect.right() - split, rect.height()),
                             Qt::AlignLeft | Qt::AlignTop | kWrap, band.value);
            return;
        }
        case ReportBand::Kind::Row:
            PaintRow(painter, part, band, rect);
            return;
    }
}

void ReportLayout::PaintRow(QPainter& painter, const ReportPart& part, const ReportBand& band,
                            const QRectF& rect) const {
    const std::vector<double> edges = ColumnEdges(part);
    for (std::size_t c = 0; c < band.cells.size() && c + 1 < edges.size(); ++c) {
        const QRectF cell(edges[c], rect.top(), edges[c + 1] - edges[c], rect.height());
        const Qt::Alignment alignment =
            c < part.columns.size() ? part.columns[c].alignment : Qt::AlignLeft;
        PaintCell(painter, band.cells[c], alignment,
                  cell.adjusted(Mm(kPadMm), Mm(kPadMm), -Mm(kPadMm), -Mm(kPadMm)));
    }
    if (part.ruled) {
        painter.setPen(QPen(Qt::black, Mm(kRuleMm)));
        painter.drawLine(QPointF(edges.front(), rect.top()), QPointF(edges.back(), rect.top()));
        painter.drawLine(QPointF(edges.front(), rect.bottom()),
                         QPointF(edges.back(), rect.bottom()));
        for (double x : edges)
            painter.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
    }
}

void ReportLayout::PaintCell(QPainter& painter, const ReportCell& cell, Qt::Alignment alignment,
                             const QRectF& rect) const {
    QRectF textRect = rect;
    if (!cell.picture.IsEmpty()) {
        QRectF area = rect;
        Qt::Alignment pictureAlignment = alignment;
        if (!cell.text.isEmpty()) {
            // The picture on the left, the text right of it.
            area.setWidth(rect.width() / 2);
            pictureAlignment = Qt::AlignLeft;
        }
        const QRectF target = FitInto(cell.picture.Size(), area, pictureAlignment);
        painter.save();
        painter.setClipRect(target, Qt::IntersectClip);
        cell.picture.Draw(painter, target);
        painter.restore();
        textRect.setLeft(target.right() + Mm(kPadMm));
    }
    if (cell.text.isEmpty())
        return;
    painter.setFont(m_fonts.body);
    painter.setPen(Qt::black);
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    painter.drawText(textRect,
                     int(horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignVCenter | kWrap,
                     cell.text);
}

void ApplyReportPageLayout(QPagedPaintDevice& device) {
    device.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                    QMarginsF(kReportMarginMm, kReportMarginMm, kReportMarginMm, kReportMarginMm),
                    QPageLayout::Millimeter));
}

ReportPageGeometry PageGeometryOf(const QPagedPaintDevice& device) {
    const QPageLayout layout = device.pageLayout();
    const double dpi = device.logicalDpiY();
    return {QSizeF(layout.paintRectPixels(int(dpi)).size()), dpi / 25.4};
}

int ReportPageCount(const Report& report, QPagedPaintDevice& device) {
    return ReportLayout(report, PageGeometryOf(device), &device).PageCount();
}

bool RenderReport(const Report& report, QPagedPaintDevice& device) {
    const ReportLayout layout(report, PageGeometryOf(device), &device);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    for (int page = 0; page < layout.PageCount(); ++page) {
        if (page > 0 && !device.newPage())
            return false;
        layout.PaintPage(painter, page);
    }
    return painter.end();
}

QByteArray ReportPdfBytes(const Report& report) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(report.documentTitle);
        writer.setCreator(QGuiApplication::applicationName());
        writer.setResolution(600);
        ApplyReportPageLayout(writer);
        RenderReport(report, writer);
    }
    return bytes;
}

bool WriteReportPdf(const Report& report, const QString& fileName, QString* error) {
    try {
        WriteFileAtomically(fileName, ReportPdfBytes(report));
        return true;
    } catch (const DeviceFileError& failure) {
        if (error)
            *error = failure.Detail();
        return false;
    }
}
