#pragma once
// Text editors whose text goes to the door station refuse, as they are typed or pasted, the
// characters the bus code page cannot hold (they would arrive as "?"), any characters the
// field forbids ("[" and "]" in a room number) and, when the field is given one, more characters
// than its room; and say what was refused and why.

#include <QString>
#include <QValidator>

class QLineEdit;

class BusTextValidator : public QValidator {
    Q_OBJECT
public:
    explicit BusTextValidator(QString forbidden, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;

    // At most `length` characters; a longer text is refused, `why` says why. 0: no limit.
    void SetMaxLength(int length, QString why);
    int MaxLength() const { return m_maxLength; }

    // The characters of `text` the field cannot take, each once, in order.
    QString Refused(const QString& text) const;
    // Why `characters` were refused, for the tool tip.
    QString RefusalText(const QString& characters) const;
    // Why the last refused input was refused, and how many were refused so far.
    QString LastRefusal() const { return m_lastRefusal; }
    int Refusals() const { return m_refusals; }

private:
    QString m_forbidden;
    int m_maxLength = 0;
    QString m_tooLong;
    mutable QString m_lastRefusal;
    mutable int m_refusals = 0;
};

// Binds `edit` to a BusTextValidator and shows a tool tip naming what was refused
// (InputRefusal.h). Returns the validator (owned by `edit`).
BusTextValidator* AttachBusTextValidator(QLineEdit* edit, const QString& forbidden = {});

// Characters a room number may not hold: the entry text on the bus is "[" room "]" name.
inline const QString kRoomNoForbidden = QStringLiteral("[]");
