/*
 * Turns export lines into file bytes by ending each line with CR LF. The whole text goes out in
 * the bus code page when it fits, otherwise as UTF-8 behind a byte-order mark, and the file is
 * written atomically.
 */
#include "ops/ExportText.h"

#include "codepage/BusCodePage.h"
#include "device/FileIo.h"

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

}  // namespace

QByteArray TextFileBytes(const QString& text, bool* unicode) {
    // A single character outside the bus code page makes the entire file UTF-8.
    const bool wide = !FitsBusCodePage(text);
    if (unicode)
        *unicode = wide;
    return wide ? kUtf8Bom + text.toUtf8() : UnicodeToAnsiStr(text);
}

QString ExportFileText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return text;
}

QByteArray ExportFileBytes(const QStringList& lines) {
    return TextFileBytes(ExportFileText(lines));
}

void WriteExportFile(const QString& fileName, const QStringList& lines) {
    WriteFileAtomically(fileName, ExportFileBytes(lines));
}
