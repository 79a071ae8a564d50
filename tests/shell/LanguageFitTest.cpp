// Every page and dialog in each shipped language of the Language menu, in the main window at its
// fixed size: no text wider than its control, nothing overlapping, nothing outside the window; and
// a switch back to a shorter language gives the layout of starting in it. One window, the languages
// switched in a loop. With KV450_SHOT_DIR set, the pages in German and Russian are also written
// there as PNG files for a look by eye.

#include "BusyGuard.h"
#include "CardDialogs.h"
#include "ComPortMap.h"
#include "ComSettingsDialog.h"
#include "WorkspaceFrame.h"
#include "WorkspacePages.h"
#include "LanguageTexts.h"
#include "LayoutCheck.h"
#include "LogViewDialog.h"
#include "MainWindowFixture.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>

namespace {

// The languages of the Language menu, each shipped with its language file.
QStringList MenuLanguageCodes() {
    QStringList codes;
    for (const LanguageTableEntry* language : MenuLanguages())
        codes << QString::fromLatin1(language->code);
    return codes;
}

const QStringList kLanguageCodes = MenuLanguageCodes();

// The window with every shipped language file in its folder.
class LanguageFitTest : public MainWindowFixture {
public:
    // Shows every page of the window, and both sub-pages of Access Control, calling `look` with
    // a name for each view.
    static void ForEachView(MainWindow& form, const std::function<void(const QString&)>& look);

protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        for (const QString& code : kLanguageCodes) {
            const QString name = QStringLiteral("Language.") + code;
            ASSERT_TRUE(
                QFile::copy(QStringLiteral(KV450_RESOURCES_DIR "/lang/") + name, Path(name)))
                << name.toStdString();
        }
    }

    // The whole window in every view, in the language now in force.
    static QStringList WindowMisfits(MainWindow& form, const QString& shotPrefix = QString()) {
        QStringList misfits;
        const QString shotDir = qEnvironmentVariable("KV450_SHOT_DIR");
        ForEachView(form, [&](const QString& view) {
            for (const QString& misfit : Misfits(&form, &form))
                misfits << view + QStringLiteral(": ") + misfit;
            if (!shotDir.isEmpty() && !shotPrefix.isEmpty())
                form.grab().save(QDir(shotDir).filePath(shotPrefix + view + ".png"));
        });
        return misfits;
    }

    // Every dialog of the program, created in the language now in force.
    QStringList DialogMisfits(MainWindow& form, const QString& shotPrefix = QString()) {
        QStringList misfits;
        const QString shotDir = qEnvironmentVariable("KV450_SHOT_DIR");
        auto look = [&](BaseForm& dialog) {
            dialog.show();
            Settle(20);
            for (const QString& misfit : Misfits(&dialog, &dialog))
                misfits << dialog.objectName() + QStringLiteral(": ") + misfit;
            if (!shotDir.isEmpty() && !shotPrefix.isEmpty())
                dialog.grab().save(
                    QDir(shotDir).filePath(shotPrefix + dialog.objectName() + ".png"));
            dialog.hide();
        };
        PageContext& context = *form.DefDeviceWorkFrame();
        look(*CreateForm<ComSettingsDialog>(&form, 4, 9615, QString(), ComPortDevicePath));
        look(*CreateForm<LogViewDialog>(&form, QStringList{QStringLiteral("a log line")}));
        look(*CreateForm<CardInputDialog>(context, &form));
        look(*CreateForm<MasterCardDialog>(context, &form, MasterCards{}));
        CardList cards;
        for (int i = 0; i < 3; ++i)
            cards.emplace_back(QStringLiteral("0%1").arg(i + 1), QStringLiteral("1000000%1").arg(i),
                               QString());
        for (bool deleted : {false, true}) {
            auto view = CreateForm<CardViewDialog>(context, &form);
            view->SetCardList(cards);
            view->SetMasterCards(QStringLiteral("12345678"), QStringLiteral("87654321"));
            view->SetDeleted(deleted);
            if (!deleted)
                view->SetCloseOnly();
            look(*view);
        }
        return misfits;
    }
};

void LanguageFitTest::ForEachView(MainWindow& form,
                                  const std::function<void(const QString&)>& look) {
    QTabWidget* pager = form.DefDeviceWorkFrame()->Pager();
    for (int page = 0; page < pager->count(); ++page) {
        pager->setCurrentIndex(page);
        if (page == PageIndexOf("Page_Access")) {
            auto* sub = Child<QTabWidget>(&form, "AccessPager");
            for (int i = 0; i < sub->count(); ++i) {
                sub->setCurrentIndex(i);
                Settle(30);
                look(QStringLiteral("page%1.%2").arg(page).arg(i));
            }
            sub->setCurrentIndex(0);
        } else {
            Settle(30);
            look(QStringLiteral("page%1").arg(page));
        }
    }
    pager->setCurrentIndex(0);
}

TEST_F(LanguageFitTest, EveryPageAndDialogFitsInEveryShippedLanguage) {
    ASSERT_TRUE(station.Start());
    MainWindow& mainWindow = MakeForm(station.DevicePath());
    mainWindow.show();
    auto checkAll = [&](const char* state) {
        for (const QString& code : kLanguageCodes) {
            ASSERT_TRUE(mainWindow.LanguageAction(code)->isVisible()) << code.toStdString();
            mainWindow.SelectLanguage(code);
            ASSERT_EQ(CurrentLanguageTexts().CurrentCode(), code);
            const bool shots = code == QLatin1String("DEU") || code == QLatin1String("RUS");
            const QString prefix =
                shots ? QStringLiteral("%1_%2_").arg(code, QLatin1String(state)) : QString();
            const QStringList window = WindowMisfits(mainWindow, prefix);
            EXPECT_TRUE(window.isEmpty()) << code.toStdString() << " " << state << ":\n  "
                                          << window.join(QStringLiteral("\n  ")).toStdString();
            const QStringList dialogs = DialogMisfits(mainWindow, prefix);
            EXPECT_TRUE(dialogs.isEmpty()) << code.toStdString() << " " << state << " dialogs:\n  "
                                           << dialogs.join(QStringLiteral("\n  ")).toStdString();
        }
    };
    checkAll("unlinked");

    // Linked, with everything read from the station: values and the linked captions shown.
    prompter.PlanYesNo(true);
    mainWindow.Activated();
    ASSERT_TRUE(WaitUntil([&] {
        mainWindow.onLinkMonitorTimer();
        return mainWindow.DefDeviceWorkFrame()->DeviceLinked() && !prompter.History().empty();
    }));
    ASSERT_TRUE(WaitUntil([] { return !BusyGuard::Active(); }));
    Settle(100);
    // A diagnosis fills the Debug page and shows its voltage columns.
    mainWindow.DefDeviceWorkFrame()->Pager()->setCurrentIndex(PageIndexOf("Page_Debug"));
    QWidget* debug = mainWindow.DefDeviceWorkFrame()->Page(PageIndexOf("Page_Debug"));
    Child<QSpinBox>(debug, "Edit_EndAddr")->setValue(32);
    Child<QAbstractButton>(debug, "Btn_Diagnose")->click();
    Settle(50);
    checkAll("linked");
    mainWindow.SelectLanguage(QStringLiteral("ENU"));
    mainWindow.close();
}

// Where each named control of the window sits, view by view.
QMap<QString, QRect> Geometries(
    MainWindow& form,
    const std::function<void(MainWindow&, const std::function<void(const QString&)>&)>& each) {
    QMap<QString, QRect> placed;
    each(form, [&](const QString& view) {
        for (QWidget* w : form.findChildren<QWidget*>()) {
            if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) ||
                !w->isVisibleTo(&form))
                continue;
            placed[view + u'/' + w->objectName()] = QRect(w->mapTo(&form, QPoint(0, 0)), w->size());
        }
    });
    return placed;
}

// The controls placed differently in `now` than in `expected`.
QStringList Moved(const QMap<QString, QRect>& expected, const QMap<QString, QRect>& now) {
    QStringList moved;
    auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (now.value(it.key()) != it.value())
            moved << QStringLiteral("%1 (%2 -> %3)")
                         .arg(it.key(), text(it.value()), text(now.value(it.key())));
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (!expected.contains(it.key()))
            moved << it.key() + QStringLiteral(" (only after the switch)");
    return moved;
}

// A window started in `start`, then switched to each of `switches` in turn: where its controls
// sit in the end.
QMap<QString, QRect> LayoutAfter(Settings& settings, const QString& start,
                                 const QStringList& switches) {
    MainWindow form(settings, QStringLiteral("/nonexistent/ttyKV450"));
    form.SelectLanguage(start);
    form.show();
    Settle(30);
    QMap<QString, QRect> placed = Geometries(form, LanguageFitTest::ForEachView);
    for (const QString& code : switches) {
        form.SelectLanguage(code);
        placed = Geometries(form, LanguageFitTest::ForEachView);
    }
    form.close();
    return placed;
}

TEST_F(LanguageFitTest, SwitchingToALanguageGivesTheLayoutOfStartingInIt) {
    const auto english = LayoutAfter(*settings, QStringLiteral("ENU"), {});
    ASSERT_FALSE(english.isEmpty());
    for (const QString& longer : {QStringLiteral("RUS"), QStringLiteral("DEU")}) {
        SCOPED_TRACE(longer.toStdString());
        const auto started = LayoutAfter(*settings, longer, {});
        EXPECT_NE(started, english) << "the longer language changes nothing: no test";
        const QStringList back = Moved(english, LayoutAfter(*settings, QStringLiteral("ENU"),
                                                            {longer, QStringLiteral("ENU")}));
        EXPECT_TRUE(back.isEmpty()) << "English after " << longer.toStdString() << ":\n  "
                                    << back.join(QStringLiteral("\n  ")).toStdString();
        const QStringList fromLonger =
            Moved(english, LayoutAfter(*settings, longer, {QStringLiteral("ENU")}));
        EXPECT_TRUE(fromLonger.isEmpty())
            << "started in " << longer.toStdString() << ", then English:\n  "
            << fromLonger.join(QStringLiteral("\n  ")).toStdString();
        const QStringList toLonger =
            Moved(started, LayoutAfter(*settings, QStringLiteral("ENU"), {longer}));
        EXPECT_TRUE(toLonger.isEmpty())
            << "started in English, then " << longer.toStdString() << ":\n  "
            << toLonger.join(QStringLiteral("\n  ")).toStdString();
    }
}

}  // namespace
