#pragma once
// The user code: the number 1 to 32 a flat's monitor is set to on its DIP switches. The door
// station calls the flat, keeps its name-list entry and its call button, and checks its monitor
// by it. People and files write it with two digits ("05"). A card's user code may also be 0
// ("00"), a card that belongs to no flat. On the bus 32 travels as 0 (its five switches are all
// off) and a card of no flat as 0x99.

#include <QString>
#include <QStringView>

#include <optional>

// How many user codes there are, and so flats, name-list entries and monitors.
inline constexpr int kUserCodes = 32;
inline constexpr int kFirstUserCode = 1;
inline constexpr int kLastUserCode = kUserCodes;
// A card's user code when the card belongs to no flat.
inline constexpr int kNoFlatUserCode = 0;

constexpr bool IsUserCode(int code) {
    return code >= kFirstUserCode && code <= kLastUserCode;
}
constexpr bool IsCardUserCode(int code) {
    return code == kNoFlatUserCode || IsUserCode(code);
}

// The user code as people and files write it: at least two digits, "05", "32" ("00" for a card
// of no flat).
inline QString FormatUserCode(int code) {
    return QString::number(code).rightJustified(2, u'0');
}

namespace usercode_detail {
// The value of one or two ASCII digits; nothing for any other text.
inline std::optional<int> OneOrTwoDigits(QStringView text) {
    if (text.isEmpty() || text.size() > 2)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}
}  // namespace usercode_detail

// A user code written with one or two digits ("5", "05", "32"). Nothing for a value outside 1 to
// 32 or any other text: blanks, a sign, three digits, digits of other scripts.
inline std::optional<int> ParseUserCode(QStringView text) {
    const std::optional<int> value = usercode_detail::OneOrTwoDigits(text);
    return value && IsUserCode(*value) ? value : std::nullopt;
}
// The same for a card's user code, which may also be 0 ("0", "00").
inline std::optional<int> ParseCardUserCode(QStringView text) {
    const std::optional<int> value = usercode_detail::OneOrTwoDigits(text);
    return value && IsCardUserCode(*value) ? value : std::nullopt;
}

// The number a user code travels as on the bus (32 as 0), and back. Other numbers pass
// unchanged: the caller judges them.
constexpr int UserCodeOnBus(int code) {
    return code == kLastUserCode ? 0 : code;
}
constexpr int UserCodeFromBus(int value) {
    return value == 0 ? kLastUserCode : value;
}

// A card's user code on the bus: as above, and a card of no flat as 0x99.
inline constexpr int kNoFlatOnBus = 0x99;
constexpr int CardUserCodeOnBus(int code) {
    return code == kNoFlatUserCode ? kNoFlatOnBus : UserCodeOnBus(code);
}
constexpr int CardUserCodeFromBus(int value) {
    return value == kNoFlatOnBus ? kNoFlatUserCode : UserCodeFromBus(value);
}
