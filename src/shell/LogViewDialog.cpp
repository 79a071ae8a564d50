#include "shell/LogViewDialog.h"

#include "lang/LanguageTexts.h"

#include <QFontDatabase>
#include <QPlainTextEdit>

LogViewDialog::LogViewDialog(QWidget* owner, const QStringList& lines) : BaseBoxForm(owner) {
    setObjectName("ViewLogForm");
    SetClientSize(406, 235);
    m_logList = new QPlainTextEdit(m_background);
    m_logList->setObjectName("LogList");
    m_logList->setGeometry(14, 12, 378, 179);
    m_logList->setReadOnly(true);
    m_logList->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_logList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_logList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_logList->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_logList->setPlainText(lines.join(QLatin1Char('\n')));
    m_cancelButton->setVisible(false);
}

void LogViewDialog::ApplyLanguage() {
    BaseBoxForm::ApplyLanguage();
    // The menu entry that opens it, without its mnemonic.
    setWindowTitle(Lang("Label_MM_Help_ViewLog").remove(QLatin1Char('&')));
    // OK centred under the list, whatever its width.
    m_okButton->move((406 - m_okButton->width()) / 2, 200);
}
