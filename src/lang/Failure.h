#pragma once
// What goes wrong in a way the user is told of: a bus operation that could not be completed, a
// device or card file that cannot be read or written. It carries the language key of the
// message and a detail appended to it ("Download failed,Please try again! Code:30",
// "Invalid file: the UTF-16 text is truncated"). The window shows Text() in an error box, the
// command-line tool prints it; both catch this one type. A key text with "%d" takes numbers,
// filled in order ("%d of %d cards were written").

#include <QList>
#include <QString>

#include <stdexcept>
#include <utility>

#include "lang/BilingualText.h"
#include "lang/LanguageTexts.h"

// A detail composed of language texts, once in the language in force (what the window shows)
// and once in English (what() and the history archive).
using FailureDetail = BilingualText;

class Failure : public std::runtime_error {
public:
    // `separator` stands between the key's text and a detail when both are there. Without a key
    // the detail is the whole message. `numbers` fill the "%d" of the key's text in order.
    Failure(QString languageKey, QString detail, QString separator = {},
            QList<qint64> numbers = {});
    // A detail in both languages (see FailureDetail).
    Failure(QString languageKey, FailureDetail detail);

    const QString& LanguageKey() const { return m_languageKey; }
    const QString& Detail() const { return m_detail; }  // in the language in force
    const QString& EnglishDetail() const { return m_englishDetail; }
    FailureDetail Details() const { return {m_detail, m_englishDetail}; }
    const QList<qint64>& Numbers() const { return m_numbers; }

    // The message in the current language.
    QString Text() const;
    // The message in the compiled-in English texts (what()).
    QString EnglishText() const;
    // Both: Text() shown, EnglishText() as data.
    BilingualText Message() const { return {Text(), EnglishText()}; }

private:
    QString m_languageKey;
    QString m_detail;
    QString m_englishDetail;
    QString m_separator;
    QList<qint64> m_numbers;
};
