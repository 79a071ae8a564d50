// Help > Content opens the manual where the program looks for its files: beside the program
// or, installed, in ../share/kv450config; without a manual it does nothing.

#include "MainForm.h"
#include "ProgramFolder.h"
#include "Settings.h"
#include "WindowTestSupport.h"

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

TEST(HelpContent, OpensTheManualBesideTheProgramOrInstalled) {
    WindowTestApp();
    ScriptedPrompter prompter;
    ScopedPrompter scoped(prompter);
    ScopedFormHook forms;
    const struct {
        const char* name;
        const char* manualFolder;  // below the program folder; nullptr: no manual
    } cases[] = {
        {"beside the program", "."},
        {"installed", "../share/kv450config"},
        {"no manual", nullptr},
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
            manual = QDir::cleanPath(folder.filePath(QStringLiteral("VQConfig_KV450.pdf")));
            QFile file(manual);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("%PDF-1.4\n");
        }
        SetProgramFolder(program.path());
        Settings settings(root.path(), root.path());
        OpenedUrls opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "Open");
        {
            TMainForm form(settings, QStringLiteral("/nonexistent/ttyKV450"));
            form.findChild<QAction*>(QStringLiteral("MM_Help_Content"))->trigger();
        }
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        SetProgramFolder(QString());
        if (manual.isEmpty()) {
            EXPECT_TRUE(opened.urls.isEmpty());
        } else {
            ASSERT_EQ(opened.urls.size(), 1);
            EXPECT_EQ(QDir::cleanPath(opened.urls.first().toLocalFile()), manual);
        }
    }
}

#include "HelpContentTest.moc"
