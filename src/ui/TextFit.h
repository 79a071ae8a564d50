#pragma once
// Widths from the texts of the language in force: a column is never narrower than its
// caption needs, whatever the language.

#include <QString>

class QComboBox;
class QHeaderView;

// The width a section of `header` needs to show `caption` whole: its widest line, or its
// narrowest width at which its words fit the header's lines when the header wraps its captions,
// with the style's margins.
int HeaderSectionWidthFor(const QHeaderView& header, const QString& caption);

// Sets the width of `section` to `atLeast`, or wider when its caption needs it.
void FitHeaderSection(QHeaderView& header, int section, int atLeast);

// Makes `box` work out its size hints afresh from the entries it holds now (a drop-down list
// keeps its minimum size hint from the first time it was asked, whatever its entries since).
void ForgetSizeHints(QComboBox& box);
