/*
 * Implements ReportPicture's two kinds of content and the ReportPart builders. Each builder
 * appends one ReportBand of its kind to `bands`, so the bands keep the order of the calls.
 */
#include "report/ReportModel.h"

ReportPicture::ReportPicture(QImage image) : m_image(std::move(image)) {
    // The natural size of a bitmap is its pixel size; only its aspect ratio is used when it is
    // fitted into a cell.
    m_size = QSizeF(m_image.size());
}

ReportPicture::ReportPicture(DrawFn draw, QSizeF size) : m_draw(std::move(draw)), m_size(size) {}

void ReportPicture::Draw(QPainter& painter, const QRectF& target) const {
    // A drawing function takes precedence over an image. save/restore keeps any pen, brush or
    // transform the function sets from reaching the rest of the page. A picture that is empty on
    // both counts draws nothing.
    if (m_draw) {
        painter.save();
        m_draw(painter, target);
        painter.restore();
    } else if (!m_image.isNull()) {
        painter.drawImage(target, m_image);
    }
}

void ReportPart::AddRow(std::vector<ReportCell> cells, double minHeightMm) {
    ReportBand band;
    band.kind = ReportBand::Kind::Row;
    band.cells = std::move(cells);
    band.minHeightMm = minHeightMm;
    bands.push_back(std::move(band));
}

void ReportPart::AddHeading(const QString& heading) {
    ReportBand band;
    band.kind = ReportBand::Kind::Heading;
    band.label = heading;
    bands.push_back(std::move(band));
}

void ReportPart::AddLabelValue(const QString& label, const QString& value) {
    ReportBand band;
    band.kind = ReportBand::Kind::LabelValue;
    band.label = label;
    band.value = value;
    bands.push_back(std::move(band));
}

void ReportPart::AddSection(const QString& heading,
                            const std::vector<std::pair<QString, QString>>& lines) {
    // The heading comes first, then the lines in order; an empty list gives a heading alone.
    AddHeading(heading);
    for (const auto& [label, value] : lines)
        AddLabelValue(label, value);
}

void ReportPart::AddNote(const QString& text) {
    ReportBand band;
    band.kind = ReportBand::Kind::Note;
    band.label = text;
    bands.push_back(std::move(band));
}

// The band carries no content; only its kind matters to the renderer.
void ReportPart::AddPageBreak() {
    ReportBand band;
    band.kind = ReportBand::Kind::PageBreak;
    bands.push_back(std::move(band));
}
