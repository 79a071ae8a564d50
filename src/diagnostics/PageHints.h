#pragma once
// A button that cannot act now is disabled and its tool tip says why; once it can act again
// the tool tip is the button's own hint (usually none).

#include <QString>

class QAbstractButton;

// Enables the button when `why` is empty; otherwise disables it with `why` as its tool tip.
void SetButtonAvailability(QAbstractButton* button, const QString& why, const QString& hint = {});
