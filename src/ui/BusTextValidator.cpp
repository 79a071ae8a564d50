#include "BusTextValidator.h"

#include "BusCodePage.h"

#include <QLineEdit>
#include <QToolTip>

BusTextValidator::BusTextValidator(QString forbidden, QObject* parent)
    : QValidator(parent), m_forbidden(std::move(forbidden)) {}

QValidator::State BusTextValidator::validate(QString& input, int&) const {
    const QString refused = Refused(input);
    if (refused.isEmpty())
        return Acceptable;
    m_lastRefused = refused;
    return Invalid;
}

QString BusTextValidator::Refused(const QString& text) const {
    QString refused;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, len);
        const bool bad = (len == 1 && m_forbidden.contains(ch.at(0))) || !FitsBusCodePage(ch);
        if (bad && !refused.contains(ch))
            refused += ch;
        i += len;
    }
    return refused;
}

QString BusTextValidator::RefusalText(const QString& characters) const {
    return QStringLiteral("\"%1\": not possible on the door station (code page %2%3)")
        .arg(
            characters, QString::fromLatin1(BusCodePage()),
            m_forbidden.isEmpty() ? QString() : QStringLiteral("; never %1 here").arg(m_forbidden));
}

void AttachBusTextValidator(QLineEdit* edit, const QString& forbidden) {
    auto* validator = new BusTextValidator(forbidden, edit);
    edit->setValidator(validator);
    // A refused key or paste is said at the editor, not dropped without a word.
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, validator] {
        const QString text = validator->RefusalText(validator->LastRefused());
        edit->setProperty("kv450Refused", text);
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), text, edit);
    });
}
