#pragma once
// "View Log": the communication log lines, one per line.

#include "BaseForms.h"

#include <QStringList>

class QPlainTextEdit;

class TViewLogForm : public TBaseBoxForm {
    Q_OBJECT
public:
    TViewLogForm(QWidget* owner, const QStringList& lines);
    // Keeps the inherited texts (the caption is fixed) and centres OK under the list.
    void ApplyLanguage() override;

    QPlainTextEdit* LogList = nullptr;
};
