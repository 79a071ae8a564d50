#pragma once
// The working and standby voltage of one user code over time, from the diagnose entries of
// the history: two lines over the entries' times, a dot per reading; a voltage not measured
// leaves a gap.

#include <QWidget>

#include <vector>

#include "archive/Archive.h"

class VoltageHistoryChart : public QWidget {
    Q_OBJECT
public:
    explicit VoltageHistoryChart(QWidget* parent = nullptr);
    // The readings, oldest first (Archive::Voltages of one user code).
    void SetPoints(std::vector<VoltagePoint> points);
    const std::vector<VoltagePoint>& Points() const { return m_points; }
    QSize sizeHint() const override { return {560, 260}; }
    QSize minimumSizeHint() const override { return {240, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<VoltagePoint> m_points;
};
