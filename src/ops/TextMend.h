#pragma once
// One text that was changed to what the door station can hold (RecordChecks.h).

#include <QString>

#include <vector>

struct TextMend {
    QString where;  // "User Code 05, Room No.", "Project Name"
    QString before;
    QString after;
    bool operator==(const TextMend&) const = default;
};
using TextMends = std::vector<TextMend>;
