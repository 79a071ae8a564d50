/*
 * Draws the voltage chart. SetPoints stores the readings and asks for a repaint, and paintEvent
 * lays out a plot area between a legend line above and a line of times below. It scales both
 * series to one shared top value and hands each to PaintSeries. With no readings only a centred
 * message is drawn. The x of each reading follows its time between the first and the last reading,
 * so the order given to SetPoints decides which two times are labelled.
 */
#include "history/VoltageHistoryChart.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>

#include "lang/LanguageTexts.h"

namespace {

// Pixels between the widget's edge, the axis labels, the plot, the legend and the time line.
constexpr int kMargin = 8;
const QColor kWorkingColour(37, 99, 235);
const QColor kStandbyColour(22, 163, 74);

// One line of readings: a dot each, joined where neighbours were both measured.
void PaintSeries(QPainter& painter, const std::vector<QPointF>& places,
                 const std::vector<bool>& measured, const QColor& colour) {
    // Lines come before dots so the dots sit on top. A segment needs both ends measured, so one
    // missing reading breaks the line on both of its sides: measured {true, false, true} draws two
    // dots and no line.
    painter.setPen(QPen(colour, 2));
    for (std::size_t i = 1; i < places.size(); ++i) {
        if (measured[i - 1] && measured[i])
            painter.drawLine(places[i - 1], places[i]);
    }
    // The brush fills each dot; the pen set above, in the same colour, draws its outline.
    painter.setBrush(colour);
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (measured[i])
            painter.drawEllipse(places[i], 3, 3);
    }
}

}  // namespace

VoltageHistoryChart::VoltageHistoryChart(QWidget* parent) : QWidget(parent) {
    setObjectName("VoltageHistoryChart");
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void VoltageHistoryChart::SetPoints(std::vector<VoltagePoint> points) {
    m_points = std::move(points);
    update();
}

void VoltageHistoryChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics = painter.fontMetrics();
    const QString working = Lang("Field_Query_DebugWorkVoltage");
    const QString standby = Lang("Field_Query_DebugStandbyVoltage");
    if (m_points.empty()) {
        painter.drawText(rect(), Qt::AlignCenter, Lang("APP_HistNoVoltages"));
        return;
    }
    // Starts at 1 so that readings that are all missing or all zero still give a non-zero divisor
    // for y.
    double top = 1;
    // A missing voltage counts as 0 here. Example: a highest reading of 26 V gives 26 × 1.1 =
    // 28.6, divided by 4 is 7.15, rounded up to 8, so top is 32 and the axis reads 0, 8, 16, 24,
    // 32 V.
    for (const VoltagePoint& point : m_points)
        top = std::max({top, point.workVoltage.value_or(0), point.standbyVoltage.value_or(0)});
    // Room above the highest reading, the four steps of the axis whole volts.
    top = std::ceil(top * 1.1 / 4) * 4;
    // The label column is as wide as a two-digit label "00 V", plus one margin.
    const int axisWidth = metrics.horizontalAdvance(QStringLiteral("00 V")) + kMargin;
    // The plot leaves one text line above for the legend and one below for the times, with margins
    // around each.
    const QRectF plot(axisWidth + kMargin, kMargin + metrics.height(),
                      width() - axisWidth - 3 * kMargin,
                      height() - 3 * kMargin - 2 * metrics.height());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(plot);
    // Five labels from 0 V at the bottom to top at the top, each centred on its gridline height.
    for (int step = 0; step <= 4; ++step) {
        const double volts = top * step / 4;
        const double y = plot.bottom() - plot.height() * step / 4;
        painter.drawText(QRectF(0, y - metrics.height() / 2.0, axisWidth, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("%1 V").arg(volts, 0, 'f', 0));
    }
    // At least 1 ms, so equal first and last times do not divide by zero.
    const qint64 first = m_points.front().timeUtc.toMSecsSinceEpoch();
    const qint64 span = std::max<qint64>(1, m_points.back().timeUtc.toMSecsSinceEpoch() - first);
    std::vector<QPointF> workPlaces;
    std::vector<QPointF> standbyPlaces;
    std::vector<bool> workMeasured;
    std::vector<bool> standbyMeasured;
    for (const VoltagePoint& point : m_points) {
        // A single reading is centred; otherwise x is proportional to time. Readings at 0 h, 1 h
        // and 4 h sit at the left edge, a quarter across and the right edge.
        const double x = m_points.size() == 1
                             ? plot.center().x()
                             : plot.left() + plot.width() *
                                                 double(point.timeUtc.toMSecsSinceEpoch() - first) /
                                                 double(span);
        // A missing voltage gets the bottom of the plot as a place, but its measured flag is
        // false, so PaintSeries neither dots nor joins it.
        const auto y = [&](const std::optional<double>& volts) {
            return plot.bottom() - plot.height() * volts.value_or(0) / top;
        };
        workPlaces.emplace_back(x, y(point.workVoltage));
        standbyPlaces.emplace_back(x, y(point.standbyVoltage));
        workMeasured.push_back(point.workVoltage.has_value());
        standbyMeasured.push_back(point.standbyVoltage.has_value());
    }
    // Working is drawn first, so standby lies over it where they meet.
    PaintSeries(painter, workPlaces, workMeasured, kWorkingColour);
    PaintSeries(painter, standbyPlaces, standbyMeasured, kStandbyColour);
    // Legend above, times of the first and last reading below.
    painter.setPen(kWorkingColour);
    painter.drawText(QPointF(plot.left(), kMargin + metrics.ascent()), working);
    painter.setPen(kStandbyColour);
    // The standby label starts after the working label's width plus two margins.
    painter.drawText(QPointF(plot.left() + metrics.horizontalAdvance(working) + 2 * kMargin,
                             kMargin + metrics.ascent()),
                     standby);
    painter.setPen(palette().color(QPalette::Text));
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
    // Readings are kept in UTC but labelled in local time.
    const QString from = m_points.front().timeUtc.toLocalTime().toString(format);
    const QString to = m_points.back().timeUtc.toLocalTime().toString(format);
    const QRectF below(plot.left(), plot.bottom() + kMargin / 2.0, plot.width(), metrics.height());
    painter.drawText(below, Qt::AlignLeft, from);
    // With one reading the first and last times are the same, so only one is drawn.
    if (m_points.size() > 1)
        painter.drawText(below, Qt::AlignRight, to);
}
