#pragma once
// Layout checks of the window tests: every text at least 40% longer than English, and the
// controls whose text does not fit or that leave the window.

#include <QAbstractButton>
#include <QByteArray>
#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <algorithm>

#include "LangDefaults.h"

// Every text of the table at least 40% longer ("Save" -> "Save S").
inline QByteArray LongerLanguageFile() {
    QByteArray bytes = "\xEF\xBB\xBF";
    for (const LangEntry& entry : LangDefaults()) {
        const QString text = QString::fromUtf8(entry.text);
        const int extra = std::max(2, int(text.size() * 0.4 + 0.5));
        bytes +=
            QByteArray(entry.key) + '=' + (text + u' ' + text.left(extra - 1)).toUtf8() + "\r\n";
    }
    return bytes;
}

// Controls of `root` whose text does not fit, or that reach outside `window`.
inline QStringList Misfits(QWidget* root, QWidget* window) {
    QStringList misfits;
    const QRect inside = window->rect();
    auto check = [&](QWidget* w, int needed) {
        if (!w->isVisibleTo(root))
            return;
        if (needed > w->width() + 1)
            misfits
                << QStringLiteral("%1 (%2 > %3)").arg(w->objectName()).arg(needed).arg(w->width());
        const QRect placed(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!inside.contains(placed))
            misfits << QStringLiteral("%1 outside the window").arg(w->objectName());
    };
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        if (label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height() + 1)
                misfits << label->objectName() + QStringLiteral(" (wrapped text cut)");
            check(label, 0);
            continue;
        }
        check(label, label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin() +
                         std::max(0, label->indent()) + 2 * label->frameWidth());
    }
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (!button->text().isEmpty())
            check(button, std::max(button->sizeHint().width(),
                                   button->fontMetrics().horizontalAdvance(button->text())));
    for (QComboBox* box : root->findChildren<QComboBox*>())
        check(box, box->minimumSizeHint().width());
    return misfits;
}
