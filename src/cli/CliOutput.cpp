/*
 * Sends all of kv450ctl's terminal output through Put, which encodes text as UTF-8, writes the
 * bytes and flushes at once, so lines on standard output and standard error appear in the order of
 * the calls. Error folds the message onto one line behind the program name.
 */
#include "cli/CliOutput.h"

#include <QByteArray>

#include <cstdio>

namespace cliout {

namespace {
void Put(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}
}  // namespace

void Line(const QString& text) {
    Put(stdout, text + QLatin1Char('\n'));
}

void Error(const QString& message) {
    QString line = message;
    // A message "a\nb" becomes "kv450ctl: a b", so an error stays one line.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    Put(stderr, QStringLiteral("kv450ctl: ") + line + QLatin1Char('\n'));
}

void Text(const QString& text) {
    Put(stdout, text);
}

void ErrorText(const QString& text) {
    Put(stderr, text);
}

void Bytes(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

}  // namespace cliout
