// The user manual: the PDF the build renders names every page of the window and holds the
// pictures taken from it; the renderer refuses a manual whose pictures are missing.

#include "MarkdownPdf.h"
#include "lang/LanguageTexts.h"
#include "lang/ProgramFolder.h"
#include "support/PdfText.h"
#include "support/WindowTestSupport.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

namespace {

// The distinct pictures (not their masks) pdfimages finds in a PDF: a picture shown twice is
// one object. -1 when pdfimages cannot be run.
int PdfPictureCount(const QString& pdfFile) {
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfFile});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return -1;
    // page num type width height color comp bpc enc interp object ID ...
    QSet<QString> objects;
    const QString listing = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString& line : listing.split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() > 10 && fields.at(2) == QLatin1String("image"))
            objects.insert(fields.at(10));
    }
    return int(objects.size());
}

QString ReadText(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void WriteText(const QString& fileName, const QString& text) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// pdftotext lays words out with runs of spaces and breaks lines; compare word by word.
QString Words(const QString& text) {
    return text.simplified();
}

}  // namespace

TEST(ManualPdf, EachBuiltManualNamesEveryPageAndHoldsItsPictures) {
    WindowTestApp();
    const struct {
        const char* language;
        const char* source;
        const char* pdf;
    } manuals[] = {
        {"ENU", "manual.en.md", "VQConfig_KV450.pdf"},
        {"DEU", "manual.de.md", "VQConfig_KV450.DEU.pdf"},
    };
    for (const auto& m : manuals) {
        SCOPED_TRACE(m.language);
        // The captions as the window shows them: the language file beside the programs.
        SetProgramFolder(QStringLiteral(KV450_PROGRAM_DIR));
        LanguageTexts texts;
        ASSERT_TRUE(texts.SetCurrentLanguage(QString::fromLatin1(m.language)));
        ASSERT_TRUE(LoadCurrentLanguage(texts));
        SetProgramFolder(QString());

        const QString pdf = QStringLiteral(KV450_PROGRAM_DIR "/") + QString::fromLatin1(m.pdf);
        const QString text = Words(PdfPageTexts(pdf).join(QLatin1Char(' ')));
        ASSERT_FALSE(text.isEmpty()) << "no text in " << pdf.toStdString();
        for (const char* key : {"Label_PageInfo", "Label_PageParam", "Label_PageNameList",
                                "Label_PageAccess", "Label_PageDebug", "Label_PageTrace",
                                "Label_AccessPager_Device", "Label_AccessPager_File"}) {
            const QString caption = Words(texts.Text(QString::fromLatin1(key)));
            EXPECT_TRUE(text.contains(caption)) << key << ": " << caption.toStdString();
        }
        for (const char* word : {"kv450ctl", "kv450sim", "ser2net", "dialout", "/dev/serial/by-id"})
            EXPECT_TRUE(text.contains(QLatin1String(word))) << word;

        // Every picture the manual names was taken by the build and is in the PDF.
        const QStringList pictures = MarkdownImageNames(
            ReadText(QStringLiteral(KV450_MANUAL_SOURCE_DIR "/") + QString::fromLatin1(m.source)));
        EXPECT_GE(pictures.size(), 8);
        for (const QString& picture : pictures) {
            const QImage image(QStringLiteral(KV450_MANUAL_SHOT_DIR "/%1/%2")
                                   .arg(QString::fromLatin1(m.language), picture));
            EXPECT_FALSE(image.isNull()) << picture.toStdString();
            EXPECT_GE(image.width(), 300) << picture.toStdString();
        }
        EXPECT_EQ(PdfPictureCount(pdf), pictures.size());
    }
}

TEST(ManualPdf, RendersTablesAndPicturesAndRefusesAMissingPicture) {
    WindowTestApp();
    QTemporaryDir dir;
    QImage wide(2000, 400, QImage::Format_RGB32);
    wide.fill(Qt::darkBlue);
    ASSERT_TRUE(wide.save(dir.filePath(QStringLiteral("wide.png"))));

    const struct {
        const char* name;
        QString markdown;
        bool written;
        QString said;  // in the error text, or in the PDF's text when written
    } cases[] = {
        {"table and picture",
         QStringLiteral("# Title\n\n| a | b |\n|---|---|\n| cell-one | cell-two |\n\n"
                        "![wide](wide.png)\n"),
         true, QStringLiteral("cell-two")},
        {"missing picture", QStringLiteral("# Title\n\n![gone](nothere.png)\n"), false,
         QStringLiteral("nothere.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = dir.filePath(QStringLiteral("manual.md"));
        const QString pdf = dir.filePath(QStringLiteral("manual.pdf"));
        QFile::remove(pdf);
        WriteText(source, c.markdown);
        const QString error = WriteManualPdf({source, dir.path(), pdf, QStringLiteral("t")});
        EXPECT_EQ(error.isEmpty(), c.written) << error.toStdString();
        EXPECT_EQ(QFileInfo::exists(pdf), c.written);
        if (c.written) {
            EXPECT_TRUE(PdfPageTexts(pdf).join(QLatin1Char(' ')).contains(c.said));
            EXPECT_EQ(PdfPictureCount(pdf), 1);
        } else {
            EXPECT_TRUE(error.contains(c.said)) << error.toStdString();
        }
    }
}

TEST(ManualPdf, FindsEachPictureNameOnce) {
    EXPECT_EQ(MarkdownImageNames(QStringLiteral("![a](one.png) text ![b]( two.png \"title\")\n"
                                                "![again](one.png) [link](not.png)")),
              (QStringList{QStringLiteral("one.png"), QStringLiteral("two.png")}));
}
