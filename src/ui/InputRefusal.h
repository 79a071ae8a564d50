#pragma once
// An editor that cannot take what was typed or pasted says so where it was typed: a tool tip at
// the editor with the reason, which the editor keeps until the next refusal.

#include <QString>

class QWidget;

void ShowInputRefusal(QWidget* editor, const QString& why);
// The reason of the editor's last refusal; empty when it has refused nothing.
QString LastInputRefusal(const QWidget* editor);
