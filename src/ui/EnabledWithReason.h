#pragma once
// A control that cannot be used right now says why: while disabled its tool tip is the reason
// (after its own hint, when it has one); once enabled again it shows its own hint alone.
//
// Pages call SetEnabledWithReason whenever the state that decides it changes (the link came or
// went, a configuration changed). SetHint sets the control's own hint, so that a language change
// does not lose the reason.

#include <QString>

class QWidget;

// Enables `control`, or disables it and shows `reason` in its tool tip. An empty reason on a
// disabled control shows the hint alone.
void SetEnabledWithReason(QWidget* control, bool enabled, const QString& reason);
// The control's own hint (its tool tip while it is enabled); keeps a shown reason.
void SetHint(QWidget* control, const QString& hint);
// The reason shown while the control is disabled (empty when enabled or none given).
QString DisabledReason(const QWidget* control);

// The reason of a control that needs a linked door station: "Please connect device".
QString NoStationReason();
