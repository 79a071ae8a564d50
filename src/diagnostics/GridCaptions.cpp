/*
 * Breaks a grid caption at the space closest to its middle and measures the wider of the resulting
 * lines, so a column can be sized for a caption shown on two lines.
 */
#include "diagnostics/GridCaptions.h"

#include <QFontMetrics>
#include <QStringList>
#include <cstdlib>

QString TwoLineCaption(const QString& caption) {
    const QString text = caption.trimmed();
    const qsizetype middle = text.size() / 2;
    qsizetype best = -1;
    // Only a strictly nearer space replaces `best`, so a tie keeps the earlier one. For "Source
    // Address" (14 characters, middle 7) the space at index 6 wins.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char(' ') &&
            (best < 0 || std::llabs(i - middle) < std::llabs(best - middle)))
            best = i;
    }
    if (best < 0)
        return text;
    QString broken = text;
    broken[best] = QLatin1Char('\n');
    return broken;
}

int CaptionWidth(const QFontMetrics& metrics, const QString& caption) {
    int width = 0;
    for (const QString& line : caption.split(QLatin1Char('\n')))
        width = std::max(width, metrics.horizontalAdvance(line));
    return width;
}
