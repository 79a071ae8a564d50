#pragma once
// The bar chart of a Diagnose: per user code the working and the standby voltage side by side;
// offline and error rows are marked by a shaded band in their state's colour, a voltage that
// was not measured (0) has no bar. One drawing serves the Debug page and the diagnose report.

#include <QRectF>
#include <QString>
#include <QWidget>
#include <vector>

#include "ops/DiagnosticOps.h"

class QPainter;

// The legend's words, in the current language when made by Current().
struct VoltageChartTexts {
    QString working;
    QString standby;
    QString offline;
    QString error;
    QString volts = QStringLiteral("V");  // the unit of the axis
    static VoltageChartTexts Current();
};

// Paints the chart of `rows` into `area` of the painter's device. Sizes follow the device's
// resolution, so the same call draws on a widget and on a 600 dpi PDF page. Nothing is drawn
// for no rows.
void PaintVoltageChart(QPainter& painter, const QRectF& area,
                       const std::vector<MonitorCheckRow>& rows, const VoltageChartTexts& texts);

// The chart on the Debug page.
class VoltageChart : public QWidget {
    Q_OBJECT
public:
    explicit VoltageChart(QWidget* parent = nullptr);
    void SetRows(std::vector<MonitorCheckRow> rows);
    const std::vector<MonitorCheckRow>& Rows() const { return m_rows; }
    QSize sizeHint() const override { return {640, 240}; }
    QSize minimumSizeHint() const override { return {240, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<MonitorCheckRow> m_rows;
};
