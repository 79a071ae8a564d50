#pragma once
// Text editors whose text goes to the door station refuse, as they are typed or pasted, the
// characters the bus code page cannot hold (they would arrive as "?") and any characters the
// field forbids ("[" and "]" in a room number), and say which character was refused and why.

#include <QString>
#include <QValidator>

class QLineEdit;

class BusTextValidator : public QValidator {
    Q_OBJECT
public:
    explicit BusTextValidator(QString forbidden, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;

    // The characters of `text` the field cannot take, each once, in order.
    QString Refused(const QString& text) const;
    // Why `characters` were refused, for the tool tip.
    QString RefusalText(const QString& characters) const;
    // What the last refused input held that the field cannot take.
    QString LastRefused() const { return m_lastRefused; }

private:
    QString m_forbidden;
    mutable QString m_lastRefused;
};

// Binds `edit` to a BusTextValidator and shows a tool tip naming what was refused.
void AttachBusTextValidator(QLineEdit* edit, const QString& forbidden = {});

// Characters a room number may not hold: the entry text on the bus is "[" room "]" name.
inline const QString kRoomNoForbidden = QStringLiteral("[]");
