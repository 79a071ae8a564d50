// The main window at the size it opens at: every caption of every page fits its control in
// English, and every grid shows its columns whole without scrolling sideways. With
// KV450_SHOT_DIR set, each page is also written there as a PNG for a look by eye.

#include "lang/LanguageTexts.h"
#include "lang/Settings.h"
#include "link/ComPortMap.h"
#include "shell/ComSettingsDialog.h"
#include "shell/MainWindow.h"
#include "shell/SplashWindow.h"
#include "sim/SimulatedDoorStation.h"
#include "support/LayoutCheck.h"
#include "support/WindowTestSupport.h"
#include "workspace/WorkspaceFrame.h"
#include "workspace/WorkspacePages.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>

namespace {

// Widgets of the page whose text does not fit.
QStringList ClippedTexts(QWidget* page) {
    QStringList clipped;
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(page) || label->text().isEmpty() || label->wordWrap())
            continue;
        const int needed = label->fontMetrics().horizontalAdvance(label->text()) +
                           2 * label->margin() + (label->indent() > 0 ? label->indent() : 0) +
                           2 * label->frameWidth();
        if (needed > label->width() + 1)
            clipped << QStringLiteral("%1 (%2 > %3)")
                           .arg(label->objectName())
                           .arg(needed)
                           .arg(label->width());
    }
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(page) || button->text().isEmpty())
            continue;
        // The text with a little room on both sides (the style's minimum width
        // of a button is no concern here).
        int textWidth = 0;
        for (const QString& line : button->text().remove(QLatin1Char('&')).split(QLatin1Char('\n')))
            textWidth = std::max(textWidth, button->fontMetrics().horizontalAdvance(line));
        const int needed =
            textWidth + 12 + (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
        if (needed > button->width())
            clipped << QStringLiteral("%1 (%2 > %3)")
                           .arg(button->objectName())
                           .arg(needed)
                           .arg(button->width());
    }
    for (QComboBox* box : page->findChildren<QComboBox*>()) {
        if (box->isVisibleTo(page) && box->sizeHint().width() > box->width() + 1)
            clipped << QStringLiteral("%1 (%2 > %3)")
                           .arg(box->objectName())
                           .arg(box->sizeHint().width())
                           .arg(box->width());
    }
    return clipped;
}

// Page `i` of the window made the current page: no caption clipped (the NameList page checks
// its own) and no grid cell cut; with KV450_SHOT_DIR set, a picture of it named by `shotName`
// ("%1" the page).
void ExpectPageFits(MainWindow& form, int i, const QString& shotName) {
    form.DefDeviceWorkFrame()->Pager()->setCurrentIndex(i);
    Settle(50);
    QWidget* page = form.DefDeviceWorkFrame()->Pager()->widget(i);
    if (i != PageIndexOf("Page_NameList")) {
        EXPECT_TRUE(ClippedTexts(page).isEmpty())
            << "page " << i << ": " << ClippedTexts(page).join(", ").toStdString();
    }
    EXPECT_TRUE(GridMisfits(page).isEmpty())
        << "page " << i << ": " << GridMisfits(page).join(", ").toStdString();
    const QString shotDir = qEnvironmentVariable("KV450_SHOT_DIR");
    if (!shotDir.isEmpty())
        form.grab().save(QDir(shotDir).filePath(shotName.arg(i)));
}

TEST(WindowLayout, EveryPageFitsItsTextsAtTheOpeningSize) {
    WindowTestApp();
    QTemporaryDir dir;
    SetProgramFolder(dir.path());
    CurrentLanguageTexts() = LanguageTexts();
    ScriptedPrompter prompter;
    ScopedPrompter scoped(prompter);
    ScopedFormHook forms;
    Settings settings(dir.path(), dir.path());
    {
        MainWindow form(settings, QStringLiteral("/nonexistent/ttyKV450"));
        form.show();
        EXPECT_EQ(form.size(), QSize(MainWindow::kOpeningWidth, MainWindow::kOpeningHeight));
        WorkspaceFrame* frame = form.DefDeviceWorkFrame();
        const QString shotDir = qEnvironmentVariable("KV450_SHOT_DIR");
        for (int i = 0; i < frame->Pager()->count(); ++i)
            ExpectPageFits(form, i, QStringLiteral("page%1.png"));
        frame->Pager()->setCurrentIndex(0);
        EXPECT_TRUE(ClippedTexts(Child<QPushButton>(&*frame, "Btn_Upload")->parentWidget()).isEmpty());
        if (!shotDir.isEmpty()) {
            SplashWindow splash;
            splash.grab().save(QDir(shotDir).filePath(QStringLiteral("splash.png")));
        }
        auto com = CreateForm<ComSettingsDialog>(&form, 4, 9615, QString(), ComPortDevicePath);
        com->show();
        Settle(20);
        EXPECT_TRUE(ClippedTexts(com.get()).isEmpty())
            << ClippedTexts(com.get()).join(", ").toStdString();
        if (!shotDir.isEmpty())
            com->grab().save(QDir(shotDir).filePath(QStringLiteral("comsetting.png")));
        com->close();
        form.close();
    }
    SetProgramFolder(QString());
}

TEST(WindowLayout, PagesFilledFromTheStationStillFit) {
    WindowTestApp();
    QTemporaryDir dir;
    SetProgramFolder(dir.path());
    CurrentLanguageTexts() = LanguageTexts();
    ScriptedPrompter prompter;
    ScopedPrompter scoped(prompter);
    ScopedFormHook forms;
    Settings settings(dir.path(), dir.path());
    SimulatedDoorStation station;
    ASSERT_TRUE(station.Start());
    {
        MainWindow form(settings, station.DevicePath());
        prompter.PlanYesNo(true);  // read everything of the new station
        form.show();
        form.Activated();
        ASSERT_TRUE(WaitUntil([&] { return prompter.Count(ScriptedPrompter::Kind::Info) == 1; }));
        form.onLinkMonitorTimer();
        for (int i :
             {PageIndexOf("Page_Info"), PageIndexOf("Page_Param"), PageIndexOf("Page_NameList")}) {
            // The names and buttons read from the station show whole, too.
            ExpectPageFits(form, i, QStringLiteral("filled%1.png"));
        }
        form.close();
    }
    SetProgramFolder(QString());
}

}  // namespace
