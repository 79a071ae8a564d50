/*
 * Keeps a failure's language key and detail; Text looks the key up and appends the detail.
 */
#include "OpFailure.h"

#include "LanguageTexts.h"

OpFailure::OpFailure(QString key, QString detailText)
    : std::runtime_error((key + detailText).toStdString()),
      languageKey(std::move(key)),
      detail(std::move(detailText)) {}

QString OpFailure::Text() const {
    return Lang(languageKey.toLatin1().constData()) + detail;
}
