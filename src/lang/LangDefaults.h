#pragma once

#include <array>
#include <cstddef>

// One entry of the text table: the name a language file uses for it and the
// compiled-in English text (UTF-8).
struct LangEntry {
    const char* key;
    const char* text;
};

inline constexpr std::size_t kLangTextCount = 337;

// The 337 texts in their fixed order.
const std::array<LangEntry, kLangTextCount>& LangDefaults();
