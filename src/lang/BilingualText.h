#pragma once
// A text composed of language texts, once in the language in force (what the window shows and
// kv450ctl prints) and once in English (what is data: the history archive, kv450ctl --json).
// Of(compose) calls compose(Lang) and compose(EnglishLang), so one composition gives both:
//
//   const BilingualText read = BilingualText::Of([&](LangSource texts) {
//       return DifferencePlace(difference, texts);
//   });
//   const BilingualText line = BilingualLang("APP_FleetCardsReadInto", {Same(file)}, {count});

#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

#include "lang/LanguageTexts.h"

struct BilingualText {
    BilingualText() = default;
    BilingualText(QString shownText, QString englishText)
        : shown(std::move(shownText)), english(std::move(englishText)) {}
    // The same text in both (a name, a number, a reason that has no translation).
    static BilingualText Same(const QString& text) { return {text, text}; }
    template <class Compose>
    static BilingualText Of(Compose compose) {
        return {compose(&Lang), compose(&EnglishLang)};
    }

    BilingualText operator+(const BilingualText& more) const {
        return {shown + more.shown, english + more.english};
    }
    bool IsEmpty() const { return shown.isEmpty() && english.isEmpty(); }

    QString shown;
    QString english;
};

// The text of `key` in both languages, its "%d" filled with `numbers` and then its "%s" with
// `values` (each in the same language), in order and in one pass: a value holding "%s" or "%d"
// stays as it is.
BilingualText BilingualLang(const char* key, const std::vector<BilingualText>& values = {},
                            std::initializer_list<qint64> numbers = {});
// The parts joined by `separator` (punctuation, the same in every language).
BilingualText JoinBilingual(const std::vector<BilingualText>& parts, const QString& separator);
