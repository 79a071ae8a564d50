#pragma once
// A spin box that never drops a typed number silently: a number outside the range, below it or
// above it, stays in the box as typed until the box is left, then it is put to the nearest bound,
// visibly in the box, and the correction is kept until the page takes it, so that the page can
// say so before it sends anything (never a value the user did not see). A number above the range
// and a key the box cannot take are told as they are typed (TypedAboveRange, KeyRefused), so the
// page can say so at the box.

#include <QLineEdit>
#include <QSpinBox>

#include <optional>

class RangeSpinBox : public QSpinBox {
    Q_OBJECT
public:
    struct Correction {
        int typed;  // the number typed
        int shown;  // the bound it was put to
    };

    explicit RangeSpinBox(QWidget* parent = nullptr);

    // Shows a value outside the range as it is (a value from a file), the range widened to it
    // until RestoreRange.
    void ShowOutside(int value);
    // Back to the range set with setRange before; a value outside it goes to the nearest bound,
    // noted as a correction.
    void RestoreRange();
    bool ShowsOutside() const { return m_outside; }
    QLineEdit* Editor() const { return lineEdit(); }
    // The last correction since the previous call, and forgets it.
    std::optional<Correction> TakeCorrection();

    QValidator::State validate(QString& input, int& pos) const override;

signals:
    // The text typed is a number above the range (put to the maximum when the box is left).
    void TypedAboveRange(qlonglong typed);
    // A key or paste the box cannot take at all (not a number).
    void KeyRefused();

protected:
    void fixup(QString& input) const override;

private:
    // The number `input` holds when it is one (digits, a minus sign where the range has negative
    // numbers), of at most nine digits.
    std::optional<qlonglong> TypedNumber(const QString& input) const;

    mutable std::optional<Correction> m_correction;
    bool m_outside = false;
    int m_minimum = 0;
    int m_maximum = 0;
};
