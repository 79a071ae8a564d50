/*
 * Maps language codes to entries of the fixed language table, and a QLocale to a Windows-style
 * three-letter language abbreviation. Lookups by code scan kLanguageTable in order and ignore
 * letter case. CanonicalLanguageCode and IsValidLanguageCode both go through LanguageIndexOf.
 * LocaleLanguageAbbreviation handles the C locale and Chinese first. Other languages go to
 * kLocaleCodes, where a language's territory variants are checked before its primary code, and any
 * language not there falls back to its ISO 639-2 code.
 */
#include "lang/LanguageTable.h"

#include <algorithm>
#include <array>

namespace {

// One territory-specific abbreviation. A slot with a null code counts as empty and is skipped by
// the lookup.
struct TerritoryCode {
    QLocale::Territory territory;
    const char* code;
};

// The abbreviations of one language: the territory entries are searched first, and primary answers
// for every other territory.
struct LanguageCodes {
    QLocale::Language language;
    const char* primary;  // the language's main territory, or any territory not listed
    // Eight slots hold the longest list, English with seven territories. A shorter initializer
    // value-initializes the remaining slots, which leaves them with a null code.
    std::array<TerritoryCode, 8> byTerritory;
};

// Windows abbreviations that differ by territory. Unused slots hold AnyTerritory.
const LanguageCodes kLocaleCodes[] = {
    {QLocale::English,
     "ENU",
     {{{QLocale::UnitedKingdom, "ENG"},
       {QLocale::Australia, "ENA"},
       {QLocale::Canada, "ENC"},
       {QLocale::NewZealand, "ENZ"},
       {QLocale::Ireland, "ENI"},
       {QLocale::SouthAfrica, "ENS"},
       {QLocale::India, "ENN"},
       {QLocale::AnyTerritory, nullptr}}}},
    {QLocale::German,
     "DEU",
     {{{QLocale::Switzerland, "DES"},
       {QLocale::Austria, "DEA"},
       {QLocale::Luxembourg, "DEL"},
       {QLocale::Liechtenstein, "DEC"}}}},
    {QLocale::French,
     "FRA",
     {{{QLocale::Belgium, "FRB"},
       {QLocale::Canada, "FRC"},
       {QLocale::Switzerland, "FRS"},
       {QLocale::Luxembourg, "FRL"},
       {QLocale::Monaco, "FRM"}}}},
    {QLocale::Spanish,
     "ESP",
     {{{QLocale::Mexico, "ESM"},
       {QLocale::Argentina, "ESS"},
       {QLocale::Chile, "ESL"},
       {QLocale::Colombia, "ESO"},
       {QLocale::Peru, "ESR"},
       {QLocale::Venezuela, "ESV"},
       {QLocale::UnitedStates, "EST"}}}},
    {QLocale::Italian, "ITA", {{{QLocale::Switzerland, "ITS"}}}},
    {QLocale::Portuguese, "PTG", {{{QLocale::Brazil, "PTB"}}}},
    {QLocale::Dutch, "NLD", {{{QLocale::Belgium, "NLB"}}}},
    {QLocale::Swedish, "SVE", {{{QLocale::Finland, "SVF"}}}},
    {QLocale::Russian, "RUS", {}},
    {QLocale::Turkish, "TRK", {}},
    {QLocale::Slovak, "SKY", {}},
    {QLocale::Czech, "CSY", {}},
    {QLocale::Polish, "PLK", {}},
    {QLocale::Hungarian, "HUN", {}},
    {QLocale::Slovenian, "SLV", {}},
    {QLocale::Croatian, "HRV", {}},
    {QLocale::Romanian, "ROM", {}},
    {QLocale::Bulgarian, "BGR", {}},
    {QLocale::Ukrainian, "UKR", {}},
    {QLocale::Greek, "ELL", {}},
    {QLocale::Danish, "DAN", {}},
    {QLocale::NorwegianBokmal, "NOR", {}},
    {QLocale::NorwegianNynorsk, "NON", {}},
    {QLocale::Finnish, "FIN", {}},
    {QLocale::Icelandic, "ISL", {}},
    {QLocale::Estonian, "ETI", {}},
    {QLocale::Latvian, "LVI", {}},
    {QLocale::Lithuanian, "LTH", {}},
    {QLocale::Japanese, "JPN", {}},
    {QLocale::Korean, "KOR", {}},
    {QLocale::Hebrew, "HEB", {}},
    {QLocale::Arabic, "ARA", {}},
    {QLocale::Thai, "THA", {}},
    {QLocale::Vietnamese, "VIT", {}},
    {QLocale::Indonesian, "IND", {}},
};

// Chinese maps to several table codes, so the territory decides first and the script decides after
// that. Example: a Chinese locale whose territory is not listed gives "CHT" with traditional
// script, and "CHS" with any other script.
QString ChineseAbbreviation(const QLocale& locale) {
    switch (locale.territory()) {
        case QLocale::China:
            return QStringLiteral("CHS");
        case QLocale::Taiwan:
            return QStringLiteral("CHT");
        case QLocale::HongKong:
            return QStringLiteral("ZHH");
        case QLocale::Macau:
            return QStringLiteral("ZHM");
        case QLocale::Singapore:
            return QStringLiteral("ZHI");
        default:
            // Territories not listed above fall through to the script test.
            break;
    }
    return locale.script() == QLocale::TraditionalChineseScript ? QStringLiteral("CHT")
                                                                : QStringLiteral("CHS");
}

}  // namespace

// std::array::at checks the bounds and throws std::out_of_range for an index outside
// 0..kLanguageCount-1, including the -1 that LanguageIndexOf returns.
const LanguageTableEntry& LanguageTableAt(int index) {
    return kLanguageTable.at(static_cast<std::size_t>(index));
}

// A linear scan in table order. Example: "deu" matches "DEU" at index 3.
int LanguageIndexOf(const QString& code) {
    for (int i = 0; i < kLanguageCount; ++i) {
        if (code.compare(QLatin1String(kLanguageTable[static_cast<std::size_t>(i)].code),
                         Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool IsValidLanguageCode(const QString& code) {
    return LanguageIndexOf(code) >= 0;
}

// Entries without a menuCaptionKey, which are the two Chinese ones, are left out. stable_sort
// keeps table order among equal places. With the places as given, the menu reads English, French,
// German, Italian, Portuguese, Spanish, Turkish, Slovak, Russian.
std::vector<const LanguageTableEntry*> MenuLanguages() {
    std::vector<const LanguageTableEntry*> menu;
    for (const LanguageTableEntry& language : kLanguageTable) {
        if (language.menuCaptionKey != nullptr)
            menu.push_back(&language);
    }
    std::stable_sort(menu.begin(), menu.end(),
                     [](const auto* a, const auto* b) { return a->menuPlace < b->menuPlace; });
    return menu;
}

// Returns the table's stored spelling, so callers can compare the result exactly.
QString CanonicalLanguageCode(const QString& code) {
    const int index = LanguageIndexOf(code);
    return index < 0 ? QString() : QString::fromLatin1(LanguageTableAt(index).code);
}

QString LocaleLanguageAbbreviation(const QLocale& locale) {
    const QLocale::Language language = locale.language();
    // The C locale has no language of its own and is answered as US English.
    if (language == QLocale::C)
        return QStringLiteral("ENU");
    if (language == QLocale::Chinese)
        return ChineseAbbreviation(locale);
    for (const LanguageCodes& codes : kLocaleCodes) {
        if (codes.language != language)
            continue;
        for (const TerritoryCode& byTerritory : codes.byTerritory) {
            // The null-code test keeps an unset slot from ever matching a territory.
            if (byTerritory.code != nullptr && byTerritory.territory == locale.territory())
                return QString::fromLatin1(byTerritory.code);
        }
        // A listed language in a territory with no variant gets its primary code, e.g. en_US ->
        // "ENU", de_DE -> "DEU".
        return QString::fromLatin1(codes.primary);
    }
    // Languages that kLocaleCodes does not list use Qt's ISO 639-2 code in upper case. The result
    // is empty when Qt has no such code for the language.
    return QLocale::languageToCode(language, QLocale::ISO639Part2).toUpper();
}
