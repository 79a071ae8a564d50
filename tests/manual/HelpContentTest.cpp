// Help > Content opens the manual where the program looks for its files: beside the program
// or, installed, in ../share/kv450config; the manual of the language in force when there is
// one, else the English one; without a manual it does nothing.

#include "lang/LanguageTexts.h"
#include "lang/ProgramFolder.h"
#include "lang/Settings.h"
#include "shell/MainWindow.h"
#include "support/WindowTestSupport.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// Stands in for the desktop's document handler of file URLs.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls << url; }
};

}  // namespace

// Each case lays out a program folder of its own.
class HelpContent : public WindowTest {};

TEST_F(HelpContent, OpensTheManualBesideTheProgramOrInstalled) {
    const struct {
        const char* name;
        const char* language;      // in force
        const char* manualFolder;  // below the program folder; nullptr: no manual
        QStringList files;         // the manuals there
        const char* opened;        // the one opened; nullptr: none
    } cases[] = {
        {"beside the program", "ENU", ".", {"VQConfig_KV450.pdf"}, "VQConfig_KV450.pdf"},
        {"installed", "ENU", "../share/kv450config", {"VQConfig_KV450.pdf"}, "VQConfig_KV450.pdf"},
        {"in the language in force",
         "DEU",
         ".",
         {"VQConfig_KV450.pdf", "VQConfig_KV450.DEU.pdf"},
         "VQConfig_KV450.DEU.pdf"},
        {"English when the language has none",
         "FRA",
         ".",
         {"VQConfig_KV450.pdf", "VQConfig_KV450.DEU.pdf"},
         "VQConfig_KV450.pdf"},
        {"not the manual of another language", "FRA", ".", {"VQConfig_KV450.DEU.pdf"}, nullptr},
        {"no manual", "ENU", nullptr, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QDir program(root.filePath(QStringLiteral("bin")));
        ASSERT_TRUE(program.mkpath(QStringLiteral(".")));
        QString manual;
        if (c.manualFolder != nullptr) {
            const QDir folder(program.filePath(QString::fromLatin1(c.manualFolder)));
            ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
            for (const QString& name : c.files) {
                QFile file(folder.filePath(name));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("%PDF-1.4\n");
            }
            if (c.opened != nullptr)
                manual = QDir::cleanPath(folder.filePath(QString::fromLatin1(c.opened)));
        }
        SetProgramFolder(program.path());
        Settings settings(root.path(), root.path());
        OpenedUrls opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
        {
            MainWindow form(settings, QStringLiteral("/nonexistent/ttyKV450"));
            // The language in force (its texts do not matter here).
            CurrentLanguageTexts().SetCurrentLanguage(QString::fromLatin1(c.language));
            prompter.Clear();
            form.findChild<QAction*>(QStringLiteral("MM_Help_Content"))->trigger();
        }
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        SetProgramFolder(QString());
        CurrentLanguageTexts() = LanguageTexts();
        if (manual.isEmpty()) {
            EXPECT_TRUE(opened.urls.isEmpty());
            // Said, not silent.
            EXPECT_EQ(prompter.Texts(ScriptedPrompter::Kind::Error),
                      QStringList{LanguageTexts().Text(u"APP_ManualNotFound")});
        } else {
            EXPECT_EQ(prompter.Count(ScriptedPrompter::Kind::Error), 0);
            ASSERT_EQ(opened.urls.size(), 1);
            EXPECT_EQ(QDir::cleanPath(opened.urls.first().toLocalFile()), manual);
        }
    }
}

#include "HelpContentTest.moc"
