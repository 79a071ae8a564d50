#pragma once
// "View Log": the communication log lines, one per line.

#include "ui/BaseForms.h"

#include <QStringList>

class QPlainTextEdit;

class LogViewDialog : public BaseBoxForm {
    Q_OBJECT
public:
    LogViewDialog(QWidget* owner, const QStringList& lines);
    // The caption is the menu entry's text; OK centred under the list.
    void ApplyLanguage() override;

    QPlainTextEdit* m_logList = nullptr;
};
