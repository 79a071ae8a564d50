/*
 * Builds Failure messages. what() is filled at construction from the compiled-in English table,
 * while Text() looks the key up in the language in force each time it is called. Both go through
 * Compose, so key text, numbers, separator and detail are combined the same way in each.
 */
#include "lang/Failure.h"

#include "lang/LangDefaults.h"
#include "lang/LanguageTexts.h"

namespace {

// Searches the table from the start; an unknown key comes back as the key itself.
QString DefaultText(const QString& key) {
    for (const LangEntry& entry : LangDefaults()) {
        if (key == QLatin1String(entry.key))
            return QString::fromUtf8(entry.text);
    }
    return key;
}

QString Compose(QString keyText, const QString& key, const QString& detail,
                const QString& separator, const QList<qint64>& numbers) {
    // Without a key the detail alone is the message, and numbers and separator are ignored.
    if (key.isEmpty())
        return detail;
    for (const qint64 number : numbers)
        keyText = FormatLangNumber(keyText, number);
    if (detail.isEmpty())
        return keyText;
    return keyText + separator + detail;
}

}  // namespace

Failure::Failure(QString languageKey, QString detail, QString separator, QList<qint64> numbers)
    : std::runtime_error(
          Compose(DefaultText(languageKey), languageKey, detail, separator, numbers).toStdString()),
      m_languageKey(std::move(languageKey)),
      m_detail(detail),
      m_englishDetail(std::move(detail)),
      m_separator(std::move(separator)),
      m_numbers(std::move(numbers)) {}

// This form sets no separator or numbers, so the key text and the detail are joined directly.
Failure::Failure(QString languageKey, FailureDetail detail)
    : std::runtime_error(
          Compose(DefaultText(languageKey), languageKey, detail.english, {}, {}).toStdString()),
      m_languageKey(std::move(languageKey)),
      m_detail(std::move(detail.shown)),
      m_englishDetail(std::move(detail.english)) {}

QString Failure::Text() const {
    const QString keyText =
        m_languageKey.isEmpty() ? QString() : Lang(m_languageKey.toUtf8().constData());
    return Compose(keyText, m_languageKey, m_detail, m_separator, m_numbers);
}

QString Failure::EnglishText() const {
    return Compose(DefaultText(m_languageKey), m_languageKey, m_englishDetail, m_separator,
                   m_numbers);
}
