#pragma once

#include <QString>
#include <stdexcept>

// A device or card file that cannot be read or written. `LanguageKey` names the language text
// to show ("APP_InvalidFile" for a file of the wrong structure) and is empty when `Detail`
// (the parser's or the system's message) is the whole story.
class DeviceFileError : public std::runtime_error {
public:
    DeviceFileError(QString languageKey, QString detail);

    static DeviceFileError InvalidFile(const QString& detail = {});
    static DeviceFileError Plain(const QString& detail);

    const QString& LanguageKey() const { return m_languageKey; }
    const QString& Detail() const { return m_detail; }
    bool IsInvalidFile() const { return m_languageKey == QLatin1String(kInvalidFileKey); }

    // The text for the user, given the text of the language key.
    QString Text(const QString& languageText) const;

    static constexpr const char* kInvalidFileKey = "APP_InvalidFile";

private:
    QString m_languageKey;
    QString m_detail;
};
