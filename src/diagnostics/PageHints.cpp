/*
 * An empty reason enables the button and shows the hint; any other reason disables it and becomes
 * the tool tip.
 */
#include "PageHints.h"

#include <QAbstractButton>

void SetButtonAvailability(QAbstractButton* button, const QString& why, const QString& hint) {
    button->setEnabled(why.isEmpty());
    button->setToolTip(why.isEmpty() ? hint : why);
}
