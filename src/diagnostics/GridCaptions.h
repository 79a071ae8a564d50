#pragma once
// Column captions of the grids on two lines, so that long captions (and their translations)
// do not make the columns wider than the page.

#include <QString>

class QFontMetrics;

// The caption broken at the space nearest to its middle; unchanged without a space.
QString TwoLineCaption(const QString& caption);
// The width of the widest line of a caption in `metrics`.
int CaptionWidth(const QFontMetrics& metrics, const QString& caption);
