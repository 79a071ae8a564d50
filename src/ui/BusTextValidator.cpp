/*
 * Checks each edit against the bus code page, the field's forbidden characters and an optional
 * length limit. It counts every refusal and keeps its reason. The editor's inputRejected handler
 * compares that count to tell the validator's refusals from the editor's own maxLength cut, and
 * shows the matching reason as a tool tip.
 */
#include "ui/BusTextValidator.h"

#include "codepage/BusCodePage.h"
#include "lang/LanguageTexts.h"
#include "ui/InputRefusal.h"

#include <QLineEdit>

BusTextValidator::BusTextValidator(QString forbidden, QObject* parent)
    : QValidator(parent), m_forbidden(std::move(forbidden)) {}

void BusTextValidator::SetMaxLength(int length, QString why) {
    m_maxLength = length;
    m_tooLong = std::move(why);
}

QValidator::State BusTextValidator::validate(QString& input, int&) const {
    // Refused characters are checked first, so a text that is both too long and holds bad
    // characters is explained by its characters. Invalid makes QLineEdit drop the whole edit.
    const QString refused = Refused(input);
    if (!refused.isEmpty()) {
        m_lastRefusal = RefusalText(refused);
        // A change in this count is the only sign the handler below has that the validator, not
        // the editor, refused.
        ++m_refusals;
        return Invalid;
    }
    if (m_maxLength > 0 && input.size() > m_maxLength) {
        m_lastRefusal = m_tooLong;
        ++m_refusals;
        return Invalid;
    }
    return Acceptable;
}

QString BusTextValidator::Refused(const QString& text) const {
    QString refused;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one character, so a character outside the BMP is tested and
        // named whole. A high surrogate at the very end is taken alone.
        const qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, len);
        // The forbidden list is compared only against single code units.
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

BusTextValidator* AttachBusTextValidator(QLineEdit* edit, const QString& forbidden) {
    auto* validator = new BusTextValidator(forbidden, edit);
    edit->setValidator(validator);
    // A refused key or paste is said at the editor, not dropped without a word: refused by the
    // validator, or cut at the editor's own length.
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit, validator, seen = 0]() mutable {
        // seen is the handler's own copy of the count. If the count has not moved, the validator
        // refused nothing, so the editor's maxLength cut the input.
        if (validator->Refusals() != seen) {
            seen = validator->Refusals();
            ShowInputRefusal(edit, validator->LastRefusal());
        } else {
            ShowInputRefusal(edit, LangNumber("APP_MaxCharacters", edit->maxLength()));
        }
    });
    return validator;
}
