#pragma once

#include <QString>
#include <stdexcept>

// A bus operation that could not be completed. It carries the language key of the message the
// user sees ("APP_UploadFail" ...) and, where useful, a detail that is appended to that text
// (for example " Code:3A" for a refused result code).
struct OpFailure : std::runtime_error {
    explicit OpFailure(QString key, QString detailText = {});

    QString languageKey;
    QString detail;

    // The message in the current language: Lang(languageKey) followed by the detail.
    QString Text() const;
};
