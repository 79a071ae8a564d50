/*
 * Shows log lines in a read-only, unwrapped, fixed-pitch text view with both scroll bars always
 * shown, inside the base box form. Cancel is hidden, leaving OK, which is centred again after each
 * language pass.
 */
#include "ViewLogForm.h"

#include <QFontDatabase>
#include <QPlainTextEdit>

TViewLogForm::TViewLogForm(QWidget* owner, const QStringList& lines) : TBaseBoxForm(owner) {
    setObjectName("ViewLogForm");
    setWindowTitle(QStringLiteral("View Log"));
    SetClientSize(406, 235);
    LogList = new QPlainTextEdit(BKPanel);
    LogList->setObjectName("LogList");
    LogList->setGeometry(14, 12, 378, 179);
    LogList->setReadOnly(true);
    LogList->setLineWrapMode(QPlainTextEdit::NoWrap);
    LogList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LogList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    LogList->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Lines are joined with newlines, so each entry shows as one text line and no trailing empty
    // line is added.
    LogList->setPlainText(lines.join(QLatin1Char('\n')));
    Btn_Cancel->setVisible(false);
}

void TViewLogForm::ApplyLanguage() {
    TBaseBoxForm::ApplyLanguage();
    // OK centred under the list, whatever its width.
    Btn_OK->move((406 - Btn_OK->width()) / 2, 200);
}
