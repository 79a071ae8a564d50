// The Access Control page and the card dialogs with every text 40% longer than English, in the
// main window at its fixed size: nothing is clipped, nothing leaves the window.

#include "CardsTestSupport.h"
#include "cards/CardDialogs.h"
#include "lang/LangDefaults.h"
#include "lang/LanguageTexts.h"
#include "support/LayoutCheck.h"
#include "support/MainWindowFixture.h"
#include "workspace/WorkspaceFrame.h"
#include "workspace/WorkspacePages.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <algorithm>

namespace {

// Every text 40% longer than English.
class LongTextsTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        UseLanguageFile(LongerLanguageFile());
        ASSERT_EQ(Lang("Btn_SaveAccessFile"), QStringLiteral("Save S"));
    }
};

// Turns to the Access page through the frame's pager, then measures each of the two sub-pages of
// the "AccessPager" tab widget against the whole main window. ApplyLanguage runs first so the
// frame's widgets already carry the long texts when they are laid out.
TEST_F(LongTextsTest, BothSubPagesFitTheMainWindow) {
    MainWindow& window = MakeForm();
    WorkspaceFrame* frame = window.DefDeviceWorkFrame();
    frame->ApplyLanguage();
    window.show();
    frame->Pager()->setCurrentIndex(PageIndexOf("Page_Access"));
    auto* pager = Child<QTabWidget>(&window, "AccessPager");
    for (int sub : {AccessPage::kSubPageDevice, AccessPage::kSubPageFile}) {
        pager->setCurrentIndex(sub);
        // Lets the layout catch up with the tab switch before anything is measured.
        Settle(50);
        // Misfits lists the widgets on the sub-page that are clipped or leave the window; their
        // names go into the failure message.
        const QStringList misfits = Misfits(pager->widget(sub), &window);
        EXPECT_TRUE(misfits.isEmpty())
            << "sub-page " << sub << ": " << misfits.join(", ").toStdString();
        // A screenshot is saved only when KV450_SHOT_DIR is set, one per sub-page, with the
        // sub-page's index in the file name.
        const QString shotDir = qEnvironmentVariable("KV450_SHOT_DIR");
        if (!shotDir.isEmpty())
            window.grab().save(
                QDir(shotDir).filePath(QStringLiteral("access_long%1.png").arg(sub)));
    }
    window.close();
}

// Builds the three card dialogs with no parent, each on a context whose link is never started. The
// view dialog gets three cards and is put in its deleted state so those texts are laid out too.
TEST_F(LongTextsTest, DialogsFitTheirTexts) {
    RecordingPageContext context;  // on a link that is never started
    auto input = CreateForm<CardInputDialog>(context, nullptr);
    auto master = CreateForm<MasterCardDialog>(context, nullptr, MasterCards{});
    auto view = CreateForm<CardViewDialog>(context, nullptr);
    view->SetCardList(MakeCards(3));
    view->SetDeleted(true);
    for (BaseForm* dialog : std::initializer_list<BaseForm*>{&*input, &*master, &*view}) {
        dialog->show();
        Settle(20);
        // Each dialog is measured against its own bounds, not the main window. It is hidden again
        // before the next one is shown.
        const QStringList misfits = Misfits(dialog, dialog);
        EXPECT_TRUE(misfits.isEmpty())
            << dialog->objectName().toStdString() << ": " << misfits.join(", ").toStdString();
        dialog->hide();
    }
}

}  // namespace
