// The three text exports (the Debug page's, the Trace page's, the name list's) written one
// predictable way: in the bus code page when it holds every character, otherwise in UTF-8 with a
// byte-order mark. Either way the file decoded in its encoding is the text, with no character
// turned into '?'.

#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "codepage/BusCodePage.h"
#include "lang/LanguageTexts.h"
#include "link/TraceCommands.h"
#include "ops/DiagnosticOps.h"
#include "ops/ExportText.h"
#include "ops/NameListExchange.h"
#include "ops/TraceRows.h"

namespace {

const QString kName = QStringLiteral("\u0418\u0432\u0430\u043d\u043e\u0432");  // Cyrillic
const QString kCaption = QStringLiteral("\u041d\u043e\u043c\u0435\u0440");     // Cyrillic
const QByteArray kBom("\xEF\xBB\xBF");

// The default bus code page and language come back after the test.
struct Restore {
    ~Restore() {
        SetBusCodePage("windows-1252");
        CurrentLanguageTexts() = LanguageTexts();
    }
};

enum class Export { Debug, Trace, NameList };

// Writes the export with Cyrillic in it (a name, or a caption of the language in force).
void WriteExport(Export kind, const QString& file) {
    switch (kind) {
        case Export::Debug: {
            MonitorCheckRow row;
            row.userCode = 3;
            row.roomNo = QStringLiteral("0201");
            row.name = kName;
            row.online = MonitorState::Online;
            row.workVoltage = 18.24;
            row.standbyVoltage = 20.04;
            WriteExportFile(file, MonitorCheckExportLines(MonitorCheckKind::Diagnose, {row}));
            return;
        }
        case Export::Trace: {
            Reply91TraceFrame record;
            record.SetTransSucc(0x30);
            record.SetSrcAddr(QStringLiteral("05"));
            record.SetDestAddr(QStringLiteral("01"));
            record.SetTransCode(QStringLiteral("31"));
            record.SetTransData(QStringLiteral("0AFF"));
            record.SetCmdTime(QTime(12, 30, 5, 7));
            TraceRowStore store;
            store.Append(record);
            WriteExportFile(file, store.ExportLines());
            return;
        }
        case Export::NameList: {
            NameListRows rows(32);
            rows[0] = {QStringLiteral("01"), QStringLiteral("0101"), kName,
                       QStringLiteral("1"),  QStringLiteral("0"),    0};
            ExportNameList(file, rows);
            return;
        }
    }
}

TEST(ExportEncoding, TheBusCodePageWhenEveryCharacterFitsElseUtf8WithAByteOrderMark) {
    const Restore restore;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A language whose trace and debug captions are Cyrillic.
    const QString languageFile = dir.filePath(QStringLiteral("Language.RUS"));
    {
        QFile file(languageFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kBom +
                   QStringLiteral("Field_Query_TraceNo=%1\r\nField_Query_DebugAddress=%1\r\n")
                       .arg(kCaption)
                       .toUtf8());
    }
    ASSERT_TRUE(CurrentLanguageTexts().LoadLanguageFile(languageFile));
    CurrentLanguageTexts().ReadLanguageStrings();

    const struct {
        Export kind;
        const char* name;
        QString cyrillic;  // the text that must come back whole
    } exports[] = {{Export::Debug, "debug", kName},
                   {Export::Trace, "trace", kCaption},
                   {Export::NameList, "name list", kName}};
    const struct {
        const char* page;
        bool unicode;  // expected: UTF-8 with a byte-order mark
    } pages[] = {{"windows-1251", false}, {"windows-1252", true}};
    for (const auto& e : exports) {
        for (const auto& p : pages) {
            SCOPED_TRACE(testing::Message() << e.name << " in " << p.page);
            ASSERT_TRUE(SetBusCodePage(p.page));
            const QString path = dir.filePath(QStringLiteral("export.TXT"));
            WriteExport(e.kind, path);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            EXPECT_EQ(bytes.startsWith(kBom), p.unicode);
            QString text;
            if (p.unicode) {
                text = QString::fromUtf8(bytes.mid(kBom.size()));
                EXPECT_EQ(text.toUtf8(), bytes.mid(kBom.size())) << "valid UTF-8";
            } else {
                QStringDecoder decode(p.page);
                text = decode(bytes);
                EXPECT_FALSE(decode.hasError());
            }
            EXPECT_TRUE(text.contains(e.cyrillic)) << text.toStdString();
            EXPECT_FALSE(text.contains(u'?')) << text.toStdString();
            EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        }
    }
}

}  // namespace
