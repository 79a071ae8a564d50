#pragma once
// The words of an enumeration as a table of (value, word) pairs, for the words a program stores
// or prints (the archive's operations, the fleet's results): the word of a value, and the value
// of a word (nothing for a word the table does not hold).

#include <QLatin1String>
#include <QString>

#include <array>
#include <optional>
#include <utility>

template <typename T, size_t N>
using WordTable = std::array<std::pair<T, const char*>, N>;

template <typename T, size_t N>
QString WordOf(const WordTable<T, N>& words, T value) {
    for (const auto& [known, word] : words) {
        if (known == value)
            return QLatin1String(word);
    }
    return {};
}

template <typename T, size_t N>
std::optional<T> ValueOf(const WordTable<T, N>& words, const QString& word) {
    for (const auto& [known, text] : words) {
        if (word == QLatin1String(text))
            return known;
    }
    return std::nullopt;
}
