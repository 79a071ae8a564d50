#include "RangeSpinBox.h"

#include <algorithm>
#include <climits>
#include <utility>

RangeSpinBox::RangeSpinBox(QWidget* parent) : QSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

std::optional<RangeSpinBox::Correction> RangeSpinBox::TakeCorrection() {
    return std::exchange(m_correction, std::nullopt);
}

void RangeSpinBox::ShowOutside(int value) {
    if (!m_outside) {
        m_minimum = minimum();
        m_maximum = maximum();
        m_outside = true;
    }
    setRange(std::min(value, m_minimum), std::max(value, m_maximum));
    setValue(value);
}

void RangeSpinBox::RestoreRange() {
    if (!m_outside)
        return;
    m_outside = false;
    const int before = value();
    setRange(m_minimum, m_maximum);
    if (value() != before)
        m_correction = Correction{before, value()};
}

void RangeSpinBox::fixup(QString& input) const {
    QSpinBox::fixup(input);
    bool ok = false;
    const qlonglong typed = locale().toLongLong(input.trimmed(), &ok);
    if (!ok || (typed >= minimum() && typed <= maximum()))
        return;
    const int shown = typed < minimum() ? minimum() : maximum();
    m_correction = Correction{int(std::clamp<qlonglong>(typed, INT_MIN, INT_MAX)), shown};
    input = textFromValue(shown);
}
