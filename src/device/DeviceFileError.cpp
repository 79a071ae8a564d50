/*
 * Gives DeviceFileError a language key and a detail. The key is turned into an English message for
 * what(), and Text joins a caller's translated text with the detail. InvalidFile sets the
 * invalid-file key; Plain leaves the key empty, so the detail alone is the message.
 */
#include "DeviceFileError.h"

namespace {
// English text behind the key, used only for what(); callers show the language text.
std::string EnglishText(const QString& key, const QString& detail) {
    // The invalid-file key becomes "Invalid file"; any other key is used as it is. For example,
    // that key with the detail "more than 32 name entries" gives "Invalid file: more than 32 name
    // entries", and an empty key gives the detail alone.
    QString text = key == QLatin1String(DeviceFileError::kInvalidFileKey)
                       ? QStringLiteral("Invalid file")
                       : key;
    if (!detail.isEmpty())
        text = text.isEmpty() ? detail : text + QStringLiteral(": ") + detail;
    return text.toStdString();
}
}  // namespace

DeviceFileError::DeviceFileError(QString languageKey, QString detail)
    : std::runtime_error(EnglishText(languageKey, detail)),
      m_languageKey(std::move(languageKey)),
      m_detail(std::move(detail)) {}

DeviceFileError DeviceFileError::InvalidFile(const QString& detail) {
    return DeviceFileError(QString::fromLatin1(kInvalidFileKey), detail);
}

DeviceFileError DeviceFileError::Plain(const QString& detail) {
    return DeviceFileError({}, detail);
}

// With no key, languageText is ignored and the detail is returned; with no detail, only
// languageText is returned; otherwise the two are joined by ": ".
QString DeviceFileError::Text(const QString& languageText) const {
    if (m_languageKey.isEmpty())
        return m_detail;
    if (m_detail.isEmpty())
        return languageText;
    return languageText + QStringLiteral(": ") + m_detail;
}
