#pragma once
// Output of kv450ctl: results on standard output, errors as one line on standard error.

#include <QByteArray>
#include <QString>

namespace cliout {
void Line(const QString& text);       // one line on standard output
void Error(const QString& message);   // "kv450ctl: message" on standard error
void Text(const QString& text);       // text as it is on standard output
void ErrorText(const QString& text);  // text as it is on standard error
void Bytes(const QByteArray& bytes);  // bytes as they are on standard output
}  // namespace cliout
