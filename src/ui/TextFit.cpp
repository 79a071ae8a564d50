#include "ui/TextFit.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStyle>

#include <algorithm>

int HeaderSectionWidthFor(const QHeaderView& header, const QString& caption) {
    const bool wraps = header.defaultAlignment() & Qt::TextWordWrap;
    static const QRegularExpression words(QStringLiteral("\\s+"));
    static const QRegularExpression lines(QStringLiteral("\n"));
    // The captions of sections with a selection are shown in bold.
    QFont font = header.font();
    if (header.highlightSections())
        font.setBold(true);
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& part : caption.split(wraps ? words : lines, Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(part));
    if (wraps) {
        // Wider until the words take no more lines than the header has.
        const int shown = std::max(1, (header.height() - 4) / metrics.height());
        const int whole = metrics.horizontalAdvance(caption);
        while (
            widest < whole &&
            metrics.boundingRect(QRect(0, 0, widest, 10000), Qt::TextWordWrap, caption).height() >
                shown * metrics.height())
            widest += 4;
    }
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    return widest + 2 * margin + 2;
}

void FitHeaderSection(QHeaderView& header, int section, int atLeast) {
    const QString caption =
        header.model() ? header.model()->headerData(section, header.orientation()).toString()
                       : QString();
    header.resizeSection(section, std::max(atLeast, HeaderSectionWidthFor(header, caption)));
}

void ForgetSizeHints(QComboBox& box) {
    // A style change is what makes a drop-down list drop both kept hints (a change of its
    // entries drops only the preferred size).
    QEvent change(QEvent::StyleChange);
    QCoreApplication::sendEvent(&box, &change);
}
