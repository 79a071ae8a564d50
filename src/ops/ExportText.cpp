#include "ExportText.h"

#include "BusCodePage.h"
#include "FileIo.h"

QString ExportFileText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    return text;
}

QByteArray ExportFileBytes(const QStringList& lines) {
    return UnicodeToAnsiStr(ExportFileText(lines));
}

void WriteExportFile(const QString& fileName, const QStringList& lines) {
    WriteFileAtomically(fileName, ExportFileBytes(lines));
}
