#pragma once

#include <span>

// One entry of the text table: the name a language file uses for it and the
// compiled-in English text (UTF-8).
struct LangEntry {
    const char* key;
    const char* text;
};

// The texts in their fixed order; the index of a text is its position. How many there are is
// the table's size: adding a text is adding its line to the table.
std::span<const LangEntry> LangDefaults();
