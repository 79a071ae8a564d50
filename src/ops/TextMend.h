#pragma once
// One text that was changed to what the door station can hold (RecordChecks.h).

#include <QString>

#include <vector>

// Which download sends a text: the tags (project and block name) or the name list.
enum class TextPart { Tags, NameList };

struct TextMend {
    QString where;  // "User Code 05, Room No.", "Project Name"
    QString before;
    QString after;
    TextPart part = TextPart::NameList;
    bool operator==(const TextMend&) const = default;
};
using TextMends = std::vector<TextMend>;
