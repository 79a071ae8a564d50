/*
 * Builds BilingualText values. BilingualLang fills one language key twice, once from Lang and once
 * from EnglishLang, each time with the matching half of every value. JoinBilingual joins the shown
 * halves and the English halves of its parts separately.
 */
#include "lang/BilingualText.h"

#include <QStringList>

namespace {

// Numbers go in before texts, one FormatLangNumber call per number, in the order given.
QString Filled(QString text, const QStringList& values, std::initializer_list<qint64> numbers) {
    for (const qint64 number : numbers)
        text = FormatLangNumber(text, number);
    return FormatLangTexts(text, values);
}

}  // namespace

BilingualText BilingualLang(const char* key, const std::vector<BilingualText>& values,
                            std::initializer_list<qint64> numbers) {
    QStringList shown;
    QStringList english;
    for (const BilingualText& value : values) {
        shown << value.shown;
        english << value.english;
    }
    return {Filled(Lang(key), shown, numbers), Filled(EnglishLang(key), english, numbers)};
}

BilingualText JoinBilingual(const std::vector<BilingualText>& parts, const QString& separator) {
    QStringList shown;
    QStringList english;
    for (const BilingualText& part : parts) {
        shown << part.shown;
        english << part.english;
    }
    return {shown.join(separator), english.join(separator)};
}
