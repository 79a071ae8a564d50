#pragma once
// Small widget helpers shared by the workspace pages: one look for captions,
// value fields and buttons.

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// A caption label named after its control.
QLabel* MakeCaption(QWidget* parent, const char* name);
// A read-only value field: sunken, white, one line.
QLabel* MakeValueField(QWidget* parent, const char* name);
// A push button of the pages' standard size.
QPushButton* MakePageButton(QWidget* parent, const char* name, int minWidth = 130);
