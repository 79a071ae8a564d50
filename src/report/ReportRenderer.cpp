/*
 * Works out once, for one page geometry, where each band of a Report falls, and then paints pages
 * from that plan. The constructor measures text on the target device, or on a probe image of the
 * same resolution. It fixes the content width, footer height, body bottom, and the caption font
 * and header height of each part, and then Paginate assigns bands to pages. PaintPage reuses these
 * figures, so the measuring in HeaderHeight, BandHeight and FooterHeight must match what
 * PaintHeader, PaintBand and PaintFooter draw. The free functions set an A4 layout, read a
 * device's geometry, paint all pages, and build or write PDF bytes.
 */
#include "report/ReportRenderer.h"

#include "device/DeviceFileError.h"
#include "device/FileIo.h"
#include "lang/LanguageTexts.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace {

// Sizes of the page furniture, in millimetres.
constexpr double kPadMm = 1.0;          // inside every cell
// All drawing starts this far in from the left and top, and the content width is the paint width
// less twice this inset.
constexpr double kEdgeMm = 0.3;         // keeps rule lines inside the printable area
constexpr double kTitleGapMm = 3.0;     // below the title (and below the heading line)
constexpr double kSubtitleGapMm = 1.0;  // between the title and the heading line
constexpr double kHeaderGapMm = 2.0;    // below the header band
constexpr double kFooterGapMm = 3.0;    // between the body and the footer
constexpr double kFooterRuleMm = 1.0;   // between the footer's rule and its text
constexpr double kFooterSpaceMm = 6.0;  // between the footer's text and the page number
constexpr double kRuleMm = 0.2;         // line width of rules
constexpr double kPictureRowMm = 12.0;  // a picture row without a height of its own
constexpr double kHeadingGapMm = 4.0;   // above a section heading
constexpr double kLabelIndentMm = 6.0;  // label lines under a heading
constexpr double kLineGapMm = 1.5;      // below a label line
constexpr double kLabelShare = 0.4;     // label column of a label line
constexpr double kMinTextPt = 6.0;      // a caption or cell text made smaller to fit, at least

// Kept as an int so it can be or-ed with alignment flags and passed to QFontMetricsF and
// QPainter::drawText alike.
constexpr int kWrap = Qt::TextWordWrap;

// The page count the footer leaves room for.
constexpr int kWidestPageNumber = 999;

// Starts from the application font, so the family follows the platform; only the size and the
// weight are set here.
QFont MakeFont(double pointSize, bool bold) {
    QFont font = QGuiApplication::font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

// Scales the natural size into the area keeping its aspect ratio and centres it vertically;
// horizontally it sits left unless centred or right alignment is asked. An empty natural size
// fills the whole area. Example: natural 200x100 in a 40x40 area gives 40x20, placed 10 units
// below the area's top.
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

// The order of the steps matters: FooterHeight reads the content width, the body bottom needs the
// footer height, HeaderHeight reads m_captionFonts, and Paginate needs all of them. The report is
// held by reference, so it must outlive the layout.
ReportLayout::ReportLayout(const Report& report, const ReportPageGeometry& geometry,
                           QPaintDevice* fontDevice)
    : m_report(report), m_geometry(geometry), m_fontDevice(fontDevice) {
    // The probe image has the geometry's resolution, so fonts measured on it come out in device
    // units. Example: 600 dpi gives about 23.62 units per mm, so 23622 dots per metre.
    if (!m_fontDevice) {
        m_probe = QImage(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(m_geometry.unitsPerMm * 1000);
        m_probe.setDotsPerMeterX(dotsPerMeter);
        m_probe.setDotsPerMeterY(dotsPerMeter);
        m_fontDevice = &m_probe;
    }
    m_fonts.title = MakeFont(16, true);
    m_fonts.subtitle = MakeFont(10, false);
    m_fonts.caption = MakeFont(9, true);
    m_fonts.body = MakeFont(9, false);
    m_fonts.heading = MakeFont(11, true);
    m_fonts.footer = MakeFont(8, false);
    m_contentWidth = std::max(0.0, m_geometry.paintSize.width() - 2 * Mm(kEdgeMm));
    m_footerHeight = FooterHeight();
    m_bodyBottom = m_geometry.paintSize.height() - Mm(kEdgeMm) - m_footerHeight - Mm(kFooterGapMm);
    for (const ReportPart& part : m_report.parts)
        m_captionFonts.push_back(CaptionFont(part));
    for (int p = 0; p < int(m_report.parts.size()); ++p)
        m_headerHeights.push_back(HeaderHeight(p));
    Paginate();
}

// Returns one more edge than there are columns, starting at the left inset. Widths are shares of
// the content width, with negative widths counted as zero; if every width is zero, the columns
// share the width equally. Example: widths 1 and 3 on a content width of 100 give edges at inset,
// inset+25 and inset+100.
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
    return TextHeight(font, width, text, kWrap);
}

double ReportLayout::TextHeight(const QFont& font, double width, const QString& text,
                                int flags) const {
    // Empty text or a width of zero or less still counts as one line, so an empty cell or label
    // keeps its line.
    const QFontMetricsF metrics(font, m_fontDevice);
    if (text.isEmpty() || width <= 0)
        return metrics.height();
    // The tall rect keeps the measured height from being limited; only the width makes lines wrap.
    return metrics.boundingRect(QRectF(0, 0, width, 1e9), flags, text).height();
}

// Measures the widest unbreakable piece, which the callers compare with a column's width to decide
// whether to shrink the font.
double ReportLayout::WidestWord(const QFont& font, const QString& text) const {
    const QFontMetricsF metrics(font, m_fontDevice);
    double widest = 0;
    // Lines break at spaces and after hyphens.
    static const QRegularExpression breaks(QStringLiteral("\\s+|(?<=-)"));
    for (const QString& word : text.split(breaks, Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// One scale is taken for the whole part, the smallest ratio over its columns, less 3 % slack, with
// 6 pt as the floor. Example: a 40-unit word in a 20-unit column gives a scale of about 0.485, so
// 9 pt would become about 4.4 pt and is raised to 6 pt.
QFont ReportLayout::CaptionFont(const ReportPart& part) const {
    // A word wider than its column (a long compound word of some languages) makes the captions
    // of the part smaller, all alike, rather than run into the next column.
    QFont font = m_fonts.caption;
    const std::vector<double> edges = ColumnEdges(part);
    double scale = 1.0;
    for (std::size_t c = 0; c < part.columns.size(); ++c) {
        const double width = edges[c + 1] - edges[c] - 2 * Mm(kPadMm);
        const double widest = WidestWord(font, part.columns[c].caption);
        if (widest > width && width > 0)
            scale = std::min(scale, width / widest * 0.97);
    }
    if (scale < 1.0)
        font.setPointSizeF(std::max(kMinTextPt, font.pointSizeF() * scale));
    return font;
}

// HeaderHeight and PaintHeader both call this with the same font and inner width, so the measured
// and the painted captions wrap alike.
int ReportLayout::CaptionFlags(const QFont& font, const QString& caption, double width) const {
    // Even at the smallest size a word too wide is broken anywhere.
    return WidestWord(font, caption) > width ? int(Qt::TextWrapAnywhere) : kWrap;
}

double ReportLayout::HeaderGap(const ReportPart& part) const {
    // The captions of a ruled table close up to its first row.
    return part.ruled && !part.columns.empty() ? 0.0 : Mm(kHeaderGapMm);
}

// Follows the same steps as PaintHeader's y: the gap after the title shrinks to the subtitle gap
// when a subtitle follows, which is why the title gap is taken off again. The captions add their
// tallest text plus top and bottom padding.
double ReportLayout::HeaderHeight(int partIndex) const {
    const ReportPart& part = m_report.parts.at(std::size_t(partIndex));
    double height = Mm(kEdgeMm);
    if (!part.title.isEmpty())
        height += TextHeight(m_fonts.title, m_contentWidth, part.title) + Mm(kTitleGapMm);
    if (!part.subtitle.isEmpty()) {
        if (!part.title.isEmpty())
            height += Mm(kSubtitleGapMm) - Mm(kTitleGapMm);
        height += TextHeight(m_fonts.subtitle, m_contentWidth, part.subtitle) + Mm(kTitleGapMm);
    }
    if (!part.columns.empty()) {
        const std::vector<double> edges = ColumnEdges(part);
        const QFont& font = m_captionFonts.at(std::size_t(partIndex));
        double captions = 0;
        for (std::size_t c = 0; c < part.columns.size(); ++c) {
            const double width = edges[c + 1] - edges[c] - 2 * Mm(kPadMm);
            const QString& caption = part.columns[c].caption;
            captions = std::max(
                captions, TextHeight(font, width, caption, CaptionFlags(font, caption, width)));
        }
        height += captions + 2 * Mm(kPadMm);
    }
    // PaintHeader takes this gap off again to find the captions' bottom rule.
    return height + HeaderGap(part);
}

// Must give exactly the room PaintBand uses, since Paginate places bands by these heights.
double ReportLayout::BandHeight(const ReportPart& part, const ReportBand& band) const {
    switch (band.kind) {
        case ReportBand::Kind::PageBreak:
            return 0;
        case ReportBand::Kind::Heading:
            return Mm(kHeadingGapMm) + TextHeight(m_fonts.heading, m_contentWidth, band.label) +
                   Mm(kLineGapMm);
        case ReportBand::Kind::LabelValue: {
            // The label column is 40 % of the width less its indent; the value takes the other 60
            // %, as PaintBand splits it.
            const double labelWidth = m_contentWidth * kLabelShare - Mm(kLabelIndentMm);
            const double valueWidth = m_contentWidth * (1 - kLabelShare);
            return std::max(TextHeight(m_fonts.body, labelWidth, band.label),
                            TextHeight(m_fonts.body, valueWidth, band.value)) +
                   Mm(kLineGapMm);
        }
        case ReportBand::Kind::Note:
            return Mm(kLineGapMm) + TextHeight(m_fonts.body, m_contentWidth, band.label) +
                   Mm(kLineGapMm);
        case ReportBand::Kind::Row:
            break;
    }
    // Row: starts from the band's minimum height and takes the tallest cell; cells beyond the last
    // column edge are skipped.
    const std::vector<double> edges = ColumnEdges(part);
    double height = Mm(band.minHeightMm);
    for (std::size_t c = 0; c < band.cells.size() && c + 1 < edges.size(); ++c) {
        const ReportCell& cell = band.cells[c];
        double textWidth = edges[c + 1] - edges[c] - 2 * Mm(kPadMm);
        // A picture row without a minimum height of its own is at least 12 mm tall; text beside a
        // picture gets only half the cell's width.
        if (!cell.picture.IsEmpty()) {
            if (band.minHeightMm <= 0)
                height = std::max(height, Mm(kPictureRowMm));
            if (!cell.text.isEmpty())
                textWidth /= 2;
        }
        // A picture-only cell adds no text height, but an empty cell without a picture still takes
        // one line plus padding.
        if (!cell.text.isEmpty() || cell.picture.IsEmpty())
            height =
                std::max(height, TextHeight(m_fonts.body, textWidth, cell.text) + 2 * Mm(kPadMm));
    }
    return height;
}

// Called only while painting, after Paginate, so the page count is final. The format goes through
// FormatLangNumber twice, first with the page number and then with the page count.
QString ReportLayout::PageText(int pageNumber) const {
    const QString& format = m_report.footer.pageFormat;
    if (format.isEmpty())
        return QString::number(pageNumber);
    return FormatLangNumber(FormatLangNumber(format, pageNumber), PageCount());
}

double ReportLayout::FooterPageWidth() const {
    // Measured before the pages are counted: wide enough for any page count up to 999.
    const QString& format = m_report.footer.pageFormat;
    const QString widest =
        format.isEmpty()
            ? QString::number(kWidestPageNumber)
            : FormatLangNumber(FormatLangNumber(format, kWidestPageNumber), kWidestPageNumber);
    return QFontMetricsF(m_fonts.footer, m_fontDevice).horizontalAdvance(widest);
}

// With an empty footer only one line is reserved, for the centred page number; otherwise the rule
// gap plus the taller of one line and the text wrapped in the width left beside the page-number
// column.
double ReportLayout::FooterHeight() const {
    const double line = QFontMetricsF(m_fonts.footer, m_fontDevice).height();
    if (m_report.footer.IsEmpty())
        return line;
    const double textWidth = m_contentWidth - FooterPageWidth() - Mm(kFooterSpaceMm);
    return Mm(kFooterRuleMm) +
           std::max(line, TextHeight(m_fonts.footer, textWidth, m_report.footer.text));
}

// Each part starts on a new page, so a part without bands still gets one page with its header. A
// page break always opens a new page, even when the current one is still empty.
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
            // A band moves to a new page only when the current page already holds bands. Example:
            // body from 50 to 250, y at 230, a band 30 high moves to a new page at y 50.
            if (y + height > m_bodyBottom && !m_pages.back().bands.empty()) {
                m_pages.push_back({p, {}});
                y = top;
            }
            m_pages.back().bands.push_back({p, b, y, height});
            y += height;
        }
    }
}

// Page numbers are 1-based and run over all parts.
void ReportLayout::PaintPage(QPainter& painter, int index) const {
    const Page& page = m_pages.at(index);
    const ReportPart& part = m_report.parts.at(page.part);
    painter.save();
    // Nothing reaches the margins, not even a word too long for its line.
    painter.setClipRect(QRectF(QPointF(0, 0), m_geometry.paintSize), Qt::IntersectClip);
    PaintHeader(painter, page.part);
    for (const Placement& placed : page.bands) {
        const QRectF rect(Mm(kEdgeMm), placed.top, m_contentWidth, placed.height);
        painter.save();
        // Widening by one rule width lets the rules on the band's edges be drawn whole, while a
        // band cut to the page height stays clipped.
        painter.setClipRect(rect.adjusted(-Mm(kRuleMm), -Mm(kRuleMm), Mm(kRuleMm), Mm(kRuleMm)));
        PaintBand(painter, part, part.bands[placed.band], rect);
        painter.restore();
    }
    PaintFooter(painter, index + 1);
    painter.restore();
}

// y advances exactly as in HeaderHeight, so the rules land where the body's top was reserved.
void ReportLayout::PaintHeader(QPainter& painter, int partIndex) const {
    const ReportPart& part = m_report.parts.at(partIndex);
    double y = Mm(kEdgeMm);
    painter.setPen(Qt::black);
    if (!part.title.isEmpty()) {
        const double height = TextHeight(m_fonts.title, m_contentWidth, part.title);
        painter.setFont(m_fonts.title);
        painter.drawText(QRectF(Mm(kEdgeMm), y, m_contentWidth, height),
                         Qt::AlignHCenter | Qt::AlignTop | kWrap, part.title);
        y += height + Mm(part.subtitle.isEmpty() ? kTitleGapMm : kSubtitleGapMm);
    }
    if (!part.subtitle.isEmpty()) {
        const double height = TextHeight(m_fonts.subtitle, m_contentWidth, part.subtitle);
        painter.setFont(m_fonts.subtitle);
        painter.drawText(QRectF(Mm(kEdgeMm), y, m_contentWidth, height),
                         Qt::AlignHCenter | Qt::AlignTop | kWrap, part.subtitle);
        y += height + Mm(kTitleGapMm);
    }
    if (part.columns.empty())
        return;
    const std::vector<double> edges = ColumnEdges(part);
    const double bottom = m_headerHeights.at(partIndex) - HeaderGap(part);
    painter.setPen(QPen(Qt::black, Mm(kRuleMm)));
    // A rule under the heading text and one under the captions, with a vertical rule at every
    // column edge.
    painter.drawLine(QPointF(edges.front(), y), QPointF(edges.back(), y));
    painter.drawLine(QPointF(edges.front(), bottom), QPointF(edges.back(), bottom));
    for (double x : edges)
        painter.drawLine(QPointF(x, y), QPointF(x, bottom));
    const QFont& font = m_captionFonts.at(std::size_t(partIndex));
    painter.setFont(font);
    for (std::size_t c = 0; c < part.columns.size(); ++c) {
        const QRectF cell = QRectF(edges[c], y, edges[c + 1] - edges[c], bottom - y)
                                .adjusted(Mm(kPadMm), Mm(kPadMm), -Mm(kPadMm), -Mm(kPadMm));
        const QString& caption = part.columns[c].caption;
        painter.drawText(cell, int(Qt::AlignCenter) | CaptionFlags(font, caption, cell.width()),
                         caption);
    }
}

// The footer sits at the bottom of the printable area, inside the height reserved by FooterHeight.
void ReportLayout::PaintFooter(QPainter& painter, int pageNumber) const {
    const double bottom = m_geometry.paintSize.height() - Mm(kEdgeMm);
    const double top = bottom - m_footerHeight;
    const double left = Mm(kEdgeMm);
    if (m_report.footer.IsEmpty()) {
        painter.setFont(m_fonts.footer);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(left, top, m_contentWidth, m_footerHeight),
                         Qt::AlignHCenter | Qt::AlignBottom, PageText(pageNumber));
        return;
    }
    painter.setPen(QPen(Qt::black, Mm(kRuleMm)));
    painter.drawLine(QPointF(left, top), QPointF(left + m_contentWidth, top));
    painter.setFont(m_fonts.footer);
    const double textTop = top + Mm(kFooterRuleMm);
    const double pageWidth = FooterPageWidth();
    // The text gets the width left of the page-number column and its gap, the same width
    // FooterHeight measured.
    painter.drawText(
        QRectF(left, textTop, m_contentWidth - pageWidth - Mm(kFooterSpaceMm), bottom - textTop),
        Qt::AlignLeft | Qt::AlignTop | kWrap, m_report.footer.text);
    painter.drawText(
        QRectF(left + m_contentWidth - pageWidth, textTop, pageWidth, bottom - textTop),
        Qt::AlignRight | Qt::AlignTop, PageText(pageNumber));
}

// Each text offset here matches a gap term of BandHeight.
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
        case ReportBand::Kind::Note:
            painter.setFont(m_fonts.body);
            painter.drawText(rect.adjusted(0, Mm(kLineGapMm), 0, 0),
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

// Cells without a column of their own, as in a part without columns, are left-aligned.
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
    // Rules are drawn after the cells, so they lie over any picture or text that reaches the cell
    // edges.
    if (part.ruled) {
        painter.setPen(QPen(Qt::black, Mm(kRuleMm)));
        painter.drawLine(QPointF(edges.front(), rect.top()), QPointF(edges.back(), rect.top()));
        painter.drawLine(QPointF(edges.front(), rect.bottom()),
                         QPointF(edges.back(), rect.bottom()));
        for (double x : edges)
            painter.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
    }
}

// With text, the picture takes the left half, aligned left, and its height may be capped at
// pictureMaxMm, centred vertically; a picture alone follows the column's alignment.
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
            if (cell.pictureMaxMm > 0 && area.height() > Mm(cell.pictureMaxMm)) {
                area.setTop(area.center().y() - Mm(cell.pictureMaxMm) / 2);
                area.setHeight(Mm(cell.pictureMaxMm));
            }
        }
        const QRectF target = FitInto(cell.picture.Size(), area, pictureAlignment);
        painter.save();
        painter.setClipRect(target, Qt::IntersectClip);
        cell.picture.Draw(painter, target);
        painter.restore();
        // The text starts right of the picture's drawn edge, not of the half-cell, so a narrow
        // picture leaves more room for it.
        textRect.setLeft(target.right() + Mm(kPadMm));
    }
    if (cell.text.isEmpty())
        return;
    // A word wider than the room left (a long word of some languages) is made smaller rather
    // than cut off.
    QFont font = m_fonts.body;
    // The font shrinks for this cell only, with the same 3 % slack and 6 pt floor as the captions;
    // the row's height was measured at body size.
    const double widest = WidestWord(font, cell.text);
    if (widest > textRect.width() && textRect.width() > 0)
        font.setPointSizeF(
            std::max(kMinTextPt, font.pointSizeF() * textRect.width() / widest * 0.97));
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Only the column's horizontal alignment is used; text is always centred vertically.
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

// The printable rect in pixels at the device's logical vertical resolution; units per mm is dpi /
// 25.4, so about 23.62 at 600 dpi.
ReportPageGeometry PageGeometryOf(const QPagedPaintDevice& device) {
    const QPageLayout layout = device.pageLayout();
    const double dpi = device.logicalDpiY();
    return {QSizeF(layout.paintRectPixels(int(dpi)).size()), dpi / 25.4};
}

// Builds a full layout only to count its pages.
int ReportPageCount(const Report& report, QPagedPaintDevice& device) {
    return ReportLayout(report, PageGeometryOf(device), &device).PageCount();
}

// The layout is measured on the device before painting starts; a new page is asked for before each
// page but the first.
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
        // The inner scope makes the writer finish the PDF into the buffer before the bytes are
        // returned.
        QPdfWriter writer(&buffer);
        writer.setTitle(report.documentTitle);
        writer.setCreator(QGuiApplication::applicationName());
        writer.setResolution(600);
        // The page layout is set before RenderReport reads the geometry, so the PDF is A4 with 10
        // mm margins.
        ApplyReportPageLayout(writer);
        RenderReport(report, writer);
    }
    return bytes;
}

bool WriteReportPdf(const Report& report, const QString& fileName, QString* error) {
    try {
        // WriteFileAtomically reports failure by throwing DeviceFileError; its detail goes into
        // error when the caller passed one.
        WriteFileAtomically(fileName, ReportPdfBytes(report));
        return true;
    } catch (const DeviceFileError& failure) {
        if (error)
            *error = failure.Detail();
        return false;
    }
}
