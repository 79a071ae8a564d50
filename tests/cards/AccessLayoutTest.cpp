// The Access Control page and the card dialogs with every text 40% longer than English, in the
// main window at its fixed size: nothing is clipped, nothing leaves the window.

#include "CardDialogs.h"
#include "CardsTestSupport.h"
#include "DefDeviceWorkFrame.h"
#include "LangDefaults.h"
#include "LanguageTexts.h"
#include "MainForm.h"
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

// Every text of the table at least 40% longer ("Save" -> "Save S").
QByteArray LongerLanguageFile() {
    QByteArray bytes = "\xEF\xBB\xBF";
    for (const LangEntry& entry : LangDefaults()) {
        const QString text = QString::fromUtf8(entry.text);
        const int extra = std::max(2, int(text.size() * 0.4 + 0.5));
        bytes +=
            QByteArray(entry.key) + '=' + (text + u' ' + text.left(extra - 1)).toUtf8() + "\r\n";
    }
    return bytes;
}

// Controls of `root` whose text does not fit, or that reach outside `window`.
QStringList Misfits(QWidget* root, QWidget* window) {
    QStringList misfits;
    const QRect inside = window->rect();
    auto check = [&](QWidget* w, int needed) {
        if (!w->isVisibleTo(root))
            return;
        if (needed > w->width() + 1)
            misfits
                << QStringLiteral("%1 (%2 > %3)").arg(w->objectName()).arg(needed).arg(w->width());
        const QRect placed(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!inside.contains(placed))
            misfits << QStringLiteral("%1 outside the window").arg(w->objectName());
    };
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        if (label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height() + 1)
                misfits << label->objectName() + QStringLiteral(" (wrapped text cut)");
            check(label, 0);
            continue;
        }
        check(label, label->fontMetrics().horizontalAdvance(label->text()) + 2 * label->margin() +
                         std::max(0, label->indent()) + 2 * label->frameWidth());
    }
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
        if (!button->text().isEmpty())
            check(button, std::max(button->sizeHint().width(),
                                   button->fontMetrics().horizontalAdvance(button->text())));
    for (QComboBox* box : root->findChildren<QComboBox*>())
        check(box, box->minimumSizeHint().width());
    return misfits;
}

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
    TMainForm form(settings, QStringLiteral("/nonexistent/ttyKV450"));
    TDefDeviceWorkFrame* frame = form.DefDeviceWorkFrame();
    frame->ApplyLanguage();
    form.show();
    frame->Pager()->setCurrentIndex(TDefDeviceWorkFrame::kPageAccess);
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
    auto input = CreateForm<TAccessCardInputForm>(context, nullptr);
    auto master = CreateForm<TMCardSettingForm>(context, nullptr, MasterCards{});
    auto view = CreateForm<TCardViewForm>(context, nullptr);
    view->SetCardList(MakeCards(3));
    view->SetDeleted(true);
    for (TBaseForm* form : std::initializer_list<TBaseForm*>{&*input, &*master, &*view}) {
        form->show();
        Settle(20);
        const QStringList misfits = Misfits(form, form);
        EXPECT_TRUE(misfits.isEmpty())
            << form->objectName().toStdString() << ": " << misfits.join(", ").toStdString();
        form->hide();
    }
}

}  // namespace
