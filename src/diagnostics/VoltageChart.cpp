/*
 * Paints a bar chart of the working and standby voltages of check rows, one group per row. Bands
 * mark offline and error rows, and the chart has a legend that wraps, a voltage axis and address
 * labels. The painting is a free function scaled by the device's DPI, so the same code draws on
 * screen and in reports. VoltageChart is a widget that keeps the rows and repaints them with the
 * texts of the current language.
 */
#include "diagnostics/VoltageChart.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "diagnostics/OnlinePictures.h"
#include "lang/LanguageTexts.h"

namespace {

const QColor kWorkingColor(0x2f, 0x6d, 0xb5);
const QColor kStandbyColor(0xe0, 0x8a, 0x1e);

// 0 for a voltage not measured: no bar.
double Measured(const std::optional<double>& volts) {
    return MeasuredVolts(volts).value_or(0.0);
}

// The top of the voltage axis and its step: whole multiples of 5 V, at least 5 V.
std::pair<double, double> VoltageScale(const std::vector<MonitorCheckRow>& rows) {
    double highest = 0;
    for (const MonitorCheckRow& row : rows)
        highest = std::max({highest, Measured(row.workVoltage), Measured(row.standbyVoltage)});
    // Examples: a highest reading of 23.4 V gives a top of 25 and a step of 5; 41 V gives a top of
    // 45 and a step of 10; no readings at all give a top of 5.
    const double top = std::max(5.0, std::ceil(highest / 5.0) * 5.0);
    return {top, top > 40 ? 10.0 : 5.0};
}

QColor Band(MonitorState state) {
    QColor color = OnlineStateColor(state);
    // Alpha 60 of 255 turns the state colour into a light tint that sits under the bars.
    color.setAlpha(60);
    return color;
}

// One legend entry: a square of `color` and the word; returns the x after it.
double LegendEntry(QPainter& painter, double x, double y, double unit, const QColor& color,
                   const QString& text) {
    // Metrics of the painter's device, so the sizes match a printer's resolution as well as the
    // screen's.
    const QFontMetricsF metrics(painter.font(), painter.device());
    const double box = metrics.ascent() * 0.8;
    painter.fillRect(QRectF(x, y + (metrics.height() - box) / 2, box, box), color);
    x += box + 4 * unit;
    painter.setPen(Qt::black);
    painter.drawText(QPointF(x, y + metrics.ascent()), text);
    // Leaves a gap of 14 units before the next entry.
    return x + metrics.horizontalAdvance(text) + 14 * unit;
}

}  // namespace

VoltageChartTexts VoltageChartTexts::Current() {
    return {Lang("Field_Query_DebugWorkVoltage"), Lang("Field_Query_DebugStandbyVoltage"),
            Lang("APP_Offline"), Lang("APP_ReadError"), Lang("Label_UnitVolts")};
}

void PaintVoltageChart(QPainter& painter, const QRectF& area,
                       const std::vector<MonitorCheckRow>& rows, const VoltageChartTexts& texts) {
    if (rows.empty() || area.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // One unit is one 96-dpi pixel on the device, so the spacing scales on printers; without a
    // device it is 1.
    const double unit = painter.device() ? painter.device()->logicalDpiY() / 96.0 : 1.0;
    QFont font = painter.font();
    // A fixed 8 pt regular font, whatever the painter had before; the restore at the end puts the
    // old font back.
    font.setPointSizeF(8);
    font.setBold(false);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const auto [top, step] = VoltageScale(rows);

    // The legend on top, wrapped onto a second line when the area is narrow.
    double x = area.left() + 4 * unit;
    double y = area.top() + 2 * unit;
    const std::pair<QColor, QString> legend[] = {{kWorkingColor, texts.working},
                                                 {kStandbyColor, texts.standby},
                                                 {Band(MonitorState::Offline), texts.offline},
                                                 {Band(MonitorState::Error), texts.error}};
    for (const auto& [color, text] : legend) {
        // The estimate uses the full ascent for the square, a little more than the 0.8 ascent
        // LegendEntry draws, plus 18 units, which matches LegendEntry's 4 and 14 units.
        const double width = metrics.ascent() + metrics.horizontalAdvance(text) + 18 * unit;
        // Wraps only when the line already holds an entry, so the first entry on a line is never
        // pushed down on its own.
        if (x + width > area.right() && x > area.left() + 4 * unit) {
            x = area.left() + 4 * unit;
            y += metrics.height() + 2 * unit;
        }
        x = LegendEntry(painter, x, y, unit, color, text);
    }

    // The left margin fits a label like "000 V"; the labels are right-aligned into it.
    const double axisLabel = metrics.horizontalAdvance(QStringLiteral("000 V")) + 6 * unit;
    // The plot lies below the last legend line and leaves room under it for one line of address
    // labels. An area that is too small leaves no plot, and only the legend is drawn.
    const QRectF plot(
        area.left() + axisLabel, y + metrics.height() + 8 * unit,
        area.width() - axisLabel - 6 * unit,
        area.bottom() - (y + metrics.height() + 8 * unit) - metrics.height() - 6 * unit);
    if (plot.width() <= 0 || plot.height() <= 0) {
        painter.restore();
        return;
    }
    // 0 V maps to the bottom edge and `top` to the top edge. Example: with a top of 25 and a plot
    // 200 high, 10 V lies 80 above the bottom.
    const auto yOf = [&plot, top = top](double volts) {
        return plot.bottom() - plot.height() * volts / top;
    };

    // Grid lines and the voltage axis.
    painter.setPen(QPen(QColor(0xd0, 0xd4, 0xda), unit * 0.8));
    // The 1e-9 absorbs rounding, so the line at `top` is still drawn when `top` is a multiple of
    // `step`.
    for (double v = 0; v <= top + 1e-9; v += step) {
        painter.drawLine(QPointF(plot.left(), yOf(v)), QPointF(plot.right(), yOf(v)));
        painter.save();
        painter.setPen(Qt::black);
        const QString label = QStringLiteral("%1 %2").arg(v, 0, 'f', 0).arg(texts.volts);
        painter.drawText(QRectF(area.left(), yOf(v) - metrics.height() / 2, axisLabel - 4 * unit,
                                metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, label);
        painter.restore();
    }

    // One group per row: the band of an offline or error row, then the two bars.
    const double group = plot.width() / double(rows.size());
    // Two bars take 64% of the group; `first` centres them.
    const double bar = group * 0.32;
    // Labels every n-th row so that two-digit addresses do not overlap. Example: 20 units of label
    // over 8-unit groups gives ceil(2.5) = 3, so every third row is labelled.
    const double labelEvery =
        std::ceil((metrics.horizontalAdvance(QStringLiteral("00")) + 4 * unit) / group);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MonitorCheckRow& row = rows[i];
        const double left = plot.left() + group * double(i);
        if (row.online != MonitorState::Online) {
            painter.fillRect(QRectF(left + group * 0.06, plot.top(), group * 0.88, plot.height()),
                             Band(row.online));
            // The state's word up the band, so a print without colour tells them apart.
            if (group >= metrics.height() * 1.1) {
                painter.save();
                painter.translate(left + group / 2, plot.bottom() - 4 * unit);
                painter.rotate(-90);
                painter.setPen(OnlineStateColor(row.online).darker(130));
                painter.drawText(
                    QRectF(0, -metrics.height() / 2, plot.height() - 8 * unit, metrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    row.online == MonitorState::Offline ? texts.offline : texts.error);
                painter.restore();
            }
        }
        const double working = Measured(row.workVoltage);
        const double standby = Measured(row.standbyVoltage);
        const double first = left + (group - 2 * bar) / 2;
        // A reading that is not measured counts as 0, and a reading of 0 or less draws no bar.
        if (working > 0)
            painter.fillRect(QRectF(first, yOf(working), bar, plot.bottom() - yOf(working)),
                             kWorkingColor);
        if (standby > 0)
            painter.fillRect(QRectF(first + bar, yOf(standby), bar, plot.bottom() - yOf(standby)),
                             kStandbyColor);
        if (std::fmod(double(i), labelEvery) == 0) {
            painter.setPen(Qt::black);
            painter.drawText(
                QRectF(left - group, plot.bottom() + 2 * unit, 3 * group, metrics.height()),
                Qt::AlignHCenter | Qt::AlignTop, row.Address());
        }
    }
    // The axes are drawn last, on top of the bands and bars.
    painter.setPen(QPen(Qt::black, unit));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.restore();
}

VoltageChart::VoltageChart(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void VoltageChart::SetRows(std::vector<MonitorCheckRow> rows) {
    // The rows are moved in, then a repaint is scheduled.
    m_rows = std::move(rows);
    update();
}

void VoltageChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Inset by 4 pixels. The texts are looked up on every paint, so a change of language shows at
    // the next repaint.
    PaintVoltageChart(painter, QRectF(rect()).adjusted(4, 4, -4, -4), m_rows,
                      VoltageChartTexts::Current());
}
