/*
 * A spin box in which an out-of-range number survives typing. validate answers Intermediate for a
 * number above the maximum instead of refusing the key. fixup puts the number to the nearest bound
 * when the box is left and stores a Correction. TakeCorrection then hands that Correction to the
 * page once. ShowOutside widens the range to show a value from outside it and remembers the real
 * bounds. RestoreRange puts those bounds back and notes a correction when the value had to move.
 */
#include "ui/RangeSpinBox.h"

#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <utility>

RangeSpinBox::RangeSpinBox(QWidget* parent) : QSpinBox(parent) {
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // Tells the page at once, on each edit, while the text still holds the number above the range.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::optional<qlonglong> typed = TypedNumber(text);
        if (typed && *typed > maximum())
            emit TypedAboveRange(*typed);
    });
    connect(lineEdit(), &QLineEdit::inputRejected, this, [this] { emit KeyRefused(); });
}

std::optional<qlonglong> RangeSpinBox::TypedNumber(const QString& input) const {
    // Nine digits at most: far above every range, and never beyond an int.
    static const QRegularExpression number(QStringLiteral("^\\s*-?\\d{1,9}\\s*$"));
    if (!number.match(input).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = locale().toLongLong(input.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    // A minus sign in a range without negative numbers is not a number for this box, so validate
    // keeps refusing it.
    if (value < 0 && minimum() >= 0)
        return std::nullopt;
    return value;
}

QValidator::State RangeSpinBox::validate(QString& input, int& pos) const {
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Invalid)
        return state;
    // A number above the range is kept as typed (700 does not become 70); leaving the box puts
    // it to the maximum (fixup), noted as a correction.
    const std::optional<qlonglong> typed = TypedNumber(input);
    return typed && *typed > maximum() ? QValidator::Intermediate : QValidator::Invalid;
}

std::optional<RangeSpinBox::Correction> RangeSpinBox::TakeCorrection() {
    return std::exchange(m_correction, std::nullopt);
}

void RangeSpinBox::ShowOutside(int value) {
    // Only the first call saves the bounds, so a second call before RestoreRange never takes a
    // widened range for the real one.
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
    // Example: range 0..99 and ShowOutside(150) widen the range to 0..150. Here the value is
    // clamped to 99, and the Correction is {150, 99}.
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
    // m_correction is mutable so that this const override can keep the correction for
    // TakeCorrection.
    m_correction = Correction{int(std::clamp<qlonglong>(typed, INT_MIN, INT_MAX)), shown};
    input = textFromValue(shown);
}
