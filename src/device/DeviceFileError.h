#pragma once

#include "lang/Failure.h"

// A device or card file that cannot be read or written. The language key names the text to
// show ("APP_InvalidFile" for a file of the wrong structure) and is empty when the detail (the
// parser's or the system's message) is the whole story; "Invalid file: <detail>".
class DeviceFileError : public Failure {
public:
    DeviceFileError(QString languageKey, QString detail)
        : Failure(std::move(languageKey), std::move(detail), QStringLiteral(": ")) {}

    static DeviceFileError InvalidFile(const QString& detail = {}) {
        return DeviceFileError(QString::fromLatin1(kInvalidFileKey), detail);
    }
    static DeviceFileError Plain(const QString& detail) { return DeviceFileError({}, detail); }

    bool IsInvalidFile() const { return LanguageKey() == QLatin1String(kInvalidFileKey); }

    static constexpr const char* kInvalidFileKey = "APP_InvalidFile";
};
