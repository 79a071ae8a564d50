#pragma once
// A spin box that never drops a typed number silently: a number outside the range is put to the
// nearest bound, visibly in the box, and the correction is kept until the page takes it, so that
// the page can say so before it sends anything (never a value the user did not see).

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

protected:
    void fixup(QString& input) const override;

private:
    mutable std::optional<Correction> m_correction;
    bool m_outside = false;
    int m_minimum = 0;
    int m_maximum = 0;
};
