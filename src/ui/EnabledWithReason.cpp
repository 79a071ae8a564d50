/*
 * Keeps a control's own hint and its disabled reason as dynamic properties and rebuilds the tool
 * tip from both after each change.
 */
#include "ui/EnabledWithReason.h"

#include "lang/LanguageTexts.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr char kHintProperty[] = "kv450Hint";
constexpr char kReasonProperty[] = "kv450DisabledReason";

void ShowToolTip(QWidget* control) {
    const QString hint = control->property(kHintProperty).toString();
    // An enabled control shows no reason, even when one is stored.
    const QString reason = control->isEnabled() ? QString() : DisabledReason(control);
    if (reason.isEmpty())
        control->setToolTip(hint);
    else if (hint.isEmpty())
        control->setToolTip(reason);
    else
        control->setToolTip(hint + QLatin1Char('\n') + reason);
}

}  // namespace

void SetEnabledWithReason(QWidget* control, bool enabled, const QString& reason) {
    // The tool tip present on the first call is taken as the hint only once; later tool tips may
    // already contain a reason and must not be taken.
    if (!control->property(kHintProperty).isValid())
        control->setProperty(kHintProperty, control->toolTip());
    control->setProperty(kReasonProperty, enabled ? QString() : reason);
    control->setEnabled(enabled);
    ShowToolTip(control);
}

void SetHint(QWidget* control, const QString& hint) {
    control->setProperty(kHintProperty, hint);
    ShowToolTip(control);
}

QString DisabledReason(const QWidget* control) {
    return control->isEnabled() ? QString() : control->property(kReasonProperty).toString();
}

QString NoStationReason() {
    return Lang("Label_PDevUnLink");
}
