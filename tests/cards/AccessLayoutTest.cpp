// The Access Control page and the card dialogs with every text 40% longer than English, in the
// main window at its fixed size: nothing is clipped, nothing leaves the window.

#include "CardDialogs.h"
#include "CardsTestSupport.h"
#include "WorkspaceFrame.h"
#include "WorkspacePages.h"
#include "LangDefaults.h"
#include "LayoutCheck.h"
#include "LanguageTexts.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "Settings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <algorithm>

namespace {

class LongTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowTestApp();
        ASSERT_TRUE(dir.isValid());
        SetProgramFolder(dir.path());
        QFile file(dir.filePath("Language.long"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(LongerLanguageFile());
        file.close();
        CurrentLanguageTexts() = LanguageTexts();
        ASSERT_TRUE(CurrentLanguageTexts().LoadLanguageFile(file.fileName()));
        CurrentLanguageTexts().ReadLanguageStrings();
        ASSERT_EQ(Lang("Btn_SaveAccessFile"), QStringLiteral("Save S"));
    }
    void TearDown() override {
        CurrentLanguageTexts() = LanguageTexts();
        SetProgramFolder(QString());
    }
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    ScopedPrompter scopedPrompter{prompter};
    ScopedFormHook forms;
};

TEST_F(LongTextsTest, BothSubPagesFitTheMainWindow) {
    Settings settings(dir.path(), dir.path());
    MainWindow form(settings, QStringLiteral("/nonexistent/ttyKV450"));
    WorkspaceFrame* frame = form.DefDeviceWorkFrame();
    frame->ApplyLanguage();
    form.show();
    frame->Pager()->setCurrentIndex(PageIndexOf("Page_Access"));
    auto* pager = Child<QTabWidget>(&form, "AccessPager");
    for (int sub : {AccessPage::kSubPageDevice, AccessPage::kSubPageFile}) {
        pager->setCurrentIndex(sub);
        Settle(50);
        const QStringList misfits = Misfits(pager->widget(sub), &form);
        EXPECT_TRUE(misfits.isEmpty())
            << "sub-page " << sub << ": " << misfits.join(", ").toStdString();
        const QString shotDir = qEnvironmentVariable("KV450_SHOT_DIR");
        if (!shotDir.isEmpty())
            form.grab().save(QDir(shotDir).filePath(QStringLiteral("access_long%1.png").arg(sub)));
    }
    form.close();
}

TEST_F(LongTextsTest, DialogsFitTheirTexts) {
    BusLink noStation;
    TestPageContext context(noStation);
    auto input = CreateForm<CardInputDialog>(context, nullptr);
    auto master = CreateForm<MasterCardDialog>(context, nullptr, MasterCards{});
    auto view = CreateForm<CardViewDialog>(context, nullptr);
    view->SetCardList(MakeCards(3));
    view->SetDeleted(true);
    for (BaseForm* form : std::initializer_list<BaseForm*>{&*input, &*master, &*view}) {
        form->show();
        Settle(20);
        const QStringList misfits = Misfits(form, form);
        EXPECT_TRUE(misfits.isEmpty())
            << form->objectName().toStdString() << ": " << misfits.join(", ").toStdString();
        form->hide();
    }
}

}  // namespace
