#pragma once
// QString values in GoogleTest's failure messages as quoted text instead of raw bytes.
// GoogleTest finds PrintTo by argument-dependent lookup: QString is in the global namespace, so
// this one is global too. Include it wherever a test compares QString values.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
