/*
 * Stores the reason on the editor as a dynamic property and shows it as a tool tip at the editor's
 * lower left corner.
 */
#include "ui/InputRefusal.h"

#include <QToolTip>
#include <QVariant>
#include <QWidget>

namespace {
constexpr char kRefusedProperty[] = "kv450Refused";
}  // namespace

void ShowInputRefusal(QWidget* editor, const QString& why) {
    editor->setProperty(kRefusedProperty, why);
    QToolTip::showText(editor->mapToGlobal(QPoint(0, editor->height())), why, editor);
}

QString LastInputRefusal(const QWidget* editor) {
    return editor->property(kRefusedProperty).toString();
}
