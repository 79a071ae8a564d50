// Every page and dialog in each shipped language of the Language menu, in the main window at the
// size it opens at: no text wider than its control, no grid that scrolls sideways or cuts a short
// cell, nothing overlapping, nothing outside the window; with the pages full of data (a station
// read, a diagnosis, a trace, a card list), no text of another language anywhere (pages, menus,
// title, dialogs, file dialogs, the print preview); and a switch back to a shorter language gives
// the layout of starting in it. One window, the languages switched in a loop. With KV450_SHOT_DIR
// set, the pages in German and Russian are also written there as PNG files for a look by eye.

#include "ShownTexts.h"
#include "cards/AccessFilePage.h"
#include "cards/CardDialogs.h"
#include "device/RecordTableModel.h"
#include "fleetui/FleetDialog.h"
#include "history/HistoryDialog.h"
#include "lang/LanguageTexts.h"
#include "lang/Settings.h"
#include "link/ComPortMap.h"
#include "report/ReportPreview.h"
#include "shell/AboutDialog.h"
#include "shell/ComSettingsDialog.h"
#include "shell/HistorySettingsDialog.h"
#include "shell/LogViewDialog.h"
#include "shell/MainWindow.h"
#include "shell/StatusPanel.h"
#include "sim/SimulatedDoorStation.h"
#include "support/LayoutCheck.h"
#include "support/SampleRecord.h"
#include "support/WindowTestSupport.h"
#include "ui/BusyGuard.h"
#include "ui/DifferencesDialog.h"
#include "workspace/NameListEditor.h"
#include "workspace/NameListPage.h"
#include "workspace/StationCompare.h"
#include "workspace/WorkspaceFrame.h"
#include "workspace/WorkspacePages.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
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

class LanguageFitTest : public ::testing::Test {
public:
    // Shows every page of the window, and both sub-pages of Access Control, calling `look` with
    // a name for each view.
    static void ForEachView(MainWindow& form, const std::function<void(const QString&)>& look);

protected:
    void SetUp() override {
        WindowTestApp();
        ASSERT_TRUE(dir.isValid());
        for (const QString& code : kLanguageCodes) {
            const QString name = QStringLiteral("Language.") + code;
            ASSERT_TRUE(QFile::copy(QStringLiteral(KV450_RESOURCES_DIR "/lang/") + name,
                                    dir.filePath(name)))
                << name.toStdString();
        }
        SetProgramFolder(dir.path());
        CurrentLanguageTexts() = LanguageTexts();
        settings = std::make_unique<Settings>(dir.path(), dir.path());
    }
    void TearDown() override {
        CurrentLanguageTexts() = LanguageTexts();
        SetProgramFolder(QString());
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

    // Every text the window shows in every view, with its menus, title and status bar.
    static QStringList WindowTexts(MainWindow& form) {
        QStringList texts = MenuTexts(form.menuBar()->actions());
        for (int i = 0; i < 3; ++i)
            texts << form.Panel(i)->Text();
        ForEachView(form, [&](const QString&) { texts << ShownTexts(&form); });
        return texts;
    }

    // What the file dialogs of every page and the print preview show, each asked for and
    // cancelled.
    QStringList FileDialogAndPreviewTexts(MainWindow& form) {
        prompter.dialogTexts.clear();
        WorkspaceFrame* frame = form.DefDeviceWorkFrame();
        frame->ClearDataChanged();
        prompter.PlanYesNoCancel(YesNoCancel::No);  // the card file's own save question
        form.onFileOpen();
        form.onFileSaveAs();
        QWidget* access = frame->Page(PageIndexOf("Page_Access"));
        prompter.PlanYesNoCancel(YesNoCancel::No);
        for (const char* button : {"Btn_OpenAccessFile", "Btn_SaveAsAccessFile",
                                   "Btn_ImportCardCsv", "Btn_ExportCardCsv"})
            Child<QAbstractButton>(access, button)->click();
        for (auto [page, button] : {std::pair{PageIndexOf("Page_NameList"), "Btn_ExportNameList"},
                                    std::pair{PageIndexOf("Page_NameList"), "Btn_ImportNameList"},
                                    std::pair{PageIndexOf("Page_Debug"), "Btn_ExportDebug"},
                                    std::pair{PageIndexOf("Page_Trace"), "Btn_ExportTrace"}})
            Child<QAbstractButton>(frame->Page(page), button)->click();
        auto& names = *static_cast<NameListPage*>(frame->Page(PageIndexOf("Page_NameList")));
        const Report report = names.BuildPrintReport();
        ExportReportPdf(report, &form);
        QStringList texts = prompter.dialogTexts;
        const auto preview = CreateReportPreview(report, &form);
        texts << preview->windowTitle() << ExportPdfAction(*preview)->text();
        return texts;
    }

    // Every dialog of the program, created in the language now in force; `texts`, when given,
    // gets what they show.
    QStringList DialogMisfits(MainWindow& form, const QString& shotPrefix = QString(),
                              QStringList* texts = nullptr) {
        QStringList misfits;
        const QString shotDir = qEnvironmentVariable("KV450_SHOT_DIR");
        auto look = [&](QDialog& dialog) {
            dialog.show();
            Settle(20);
            if (texts)
                *texts << ShownTexts(&dialog);
            for (const QString& misfit : Misfits(&dialog, &dialog))
                misfits << dialog.objectName() + QStringLiteral(": ") + misfit;
            if (!shotDir.isEmpty() && !shotPrefix.isEmpty())
                dialog.grab().save(
                    QDir(shotDir).filePath(shotPrefix + dialog.objectName() + ".png"));
            dialog.hide();
        };
        PageContext& context = *form.DefDeviceWorkFrame();
        look(*CreateForm<AboutDialog>(&form));
        look(*CreateForm<ComSettingsDialog>(&form, 4, 9615, QString(), ComPortDevicePath));
        look(*CreateForm<LogViewDialog>(&form, QStringList{QStringLiteral("a log line")}));
        look(*CreateForm<HistorySettingsDialog>(&form, QString(), true));
        QString error;
        HistoryDialog history(
            &form, *ParseArchiveLocation(dir.filePath(QStringLiteral("fit.sqlite")), &error), {});
        look(history);
        for (int tab = 1; tab >= 0; --tab) {
            history.m_tabs->setCurrentIndex(tab);
            look(history);
        }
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
        // The differences dialogs: a row of every group with both notes, a row of every card
        // group.
        DeviceRecord station;
        FillSampleRecord(station);
        DeviceRecord workspace;
        FillSampleRecord(workspace);
        StationParams params = workspace.Params();
        params.monTime = 30;
        workspace.SetParams(params);
        workspace.SetProjectName(QStringLiteral("North Gate"));
        workspace.SetDeviceName(QStringLiteral("Block D"));
        workspace.SetCancelBtnPos(-1);
        workspace.NameList().front()->SetOwnerName(QStringLiteral("Brown"));
        auto compare = CreateForm<DifferencesDialog>(
            &form, DifferencesDialog::Kind::Choose,
            DifferencesDialog::Captions{"Title_CompareWithStation", "Label_DiffWorkspace"});
        FillRecordDifferences(*compare, station, workspace);
        compare->SetNotes({FormatLangText(Lang("APP_ApplyNoteClearNames"), QStringLiteral("09")),
                           FormatLangText(FormatLangText(Lang("APP_ApplyNoteSerial"),
                                                         QStringLiteral("1234567890")),
                                          QStringLiteral("1234567891"))});
        look(*compare);
        CardComparison cardDifferences;
        cardDifferences.onlyInList = {cards[0]};
        cardDifferences.onlyOnStation = {cards[1]};
        cardDifferences.userCodeChanged = {{cards[2].CardNo(), "02", "03"}};
        cardDifferences.masterAdd = MasterCardChange{"11111111", "00000000"};
        auto cardView = CreateForm<DifferencesDialog>(
            &form, DifferencesDialog::Kind::ReadOnly,
            DifferencesDialog::Captions{"Title_CardDifferences", "Label_DiffCardList"});
        FillCardDifferences(*cardView, cardDifferences, context.Device());
        look(*cardView);
        // The Fleet dialog with the stations of a sites file.
        auto fleet = CreateForm<FleetDialog>(&form, FleetWindowSetup{});
        QFile sites(dir.filePath(QStringLiteral("sites.json")));
        if (sites.open(QIODevice::WriteOnly))
            sites.write(R"({"stations": [{"name": "Quayside Court A", "port": "tcp://10.1.2.3:4001"},
                {"name": "Quayside Court B", "port": "rfc2217://10.1.2.4:2217"}]})");
        sites.close();
        prompter.PlanOpenFile(sites.fileName());
        fleet->onOpenSitesClicked();
        look(*fleet);
        return misfits;
    }

    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    FileDialogRecorder prompter;
    ScopedPrompter scopedPrompter{prompter};
    ScopedFormHook forms;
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
    const auto languages = ShippedLanguageTexts(dir.path(), kLanguageCodes);
    // Started in English, as from a Config.xml that names it.
    ASSERT_TRUE(SelectLanguage(CurrentLanguageTexts(), QStringLiteral("ENU")));
    SimulatedDoorStation station;
    station.SetTraceInterval(40);
    ASSERT_TRUE(station.Start());
    MainWindow form(*settings, station.DevicePath());
    form.show();
    ASSERT_EQ(form.size(), QSize(MainWindow::kOpeningWidth, MainWindow::kOpeningHeight));
    WorkspaceFrame* frame = form.DefDeviceWorkFrame();
    auto& names = *static_cast<NameListPage*>(frame->Page(PageIndexOf("Page_NameList")));
    // Once full of data: no text of another language, and the name-list row check says what
    // its box's title says (an error, not a "Warning:").
    auto checkTexts = [&](const QString& code) {
        QStringList shown = WindowTexts(form);
        DialogMisfits(form, QString(), &shown);
        shown << FileDialogAndPreviewTexts(form);
        const QStringList foreign = ForeignTexts(shown, code, languages);
        EXPECT_TRUE(foreign.isEmpty()) << code.toStdString() << ", texts of another language:\n  "
                                       << foreign.join(QStringLiteral("\n  ")).toStdString();
        prompter.Clear();
        RecordTableModel* model = names.Editor().NameListModel();
        model->setData(model->index(9, model->ColumnOfField(QStringLiteral("RoomNo"))), "12345678");
        model->setData(model->index(9, model->ColumnOfField(QStringLiteral("Name"))),
                       "ABCDEFGHIJK");
        const QStringList errors = prompter.Texts(ScriptedPrompter::Kind::Error);
        ASSERT_EQ(errors.size(), 1) << code.toStdString();
        static const QRegularExpression heading(QStringLiteral("^\\w+\\s?:"),
                                                QRegularExpression::UseUnicodePropertiesOption);
        EXPECT_TRUE(errors[0].startsWith(Lang("APP_NameRoomNoLengthExceed")));
        EXPECT_FALSE(heading.match(errors[0]).hasMatch())
            << code.toStdString() << ": " << errors[0].toStdString();
        names.Editor().CancelPendingRow();
        model->setData(model->index(9, model->ColumnOfField(QStringLiteral("RoomNo"))), QString());
    };
    auto checkAll = [&](const char* state) {
        for (const QString& code : kLanguageCodes) {
            ASSERT_TRUE(form.LanguageAction(code)->isVisible()) << code.toStdString();
            form.SelectLanguage(code);
            ASSERT_EQ(CurrentLanguageTexts().CurrentCode(), code);
            const bool shots = code == QLatin1String("DEU") || code == QLatin1String("RUS");
            const QString prefix =
                shots ? QStringLiteral("%1_%2_").arg(code, QLatin1String(state)) : QString();
            const QStringList window = WindowMisfits(form, prefix);
            EXPECT_TRUE(window.isEmpty()) << code.toStdString() << " " << state << ":\n  "
                                          << window.join(QStringLiteral("\n  ")).toStdString();
            const QStringList dialogs = DialogMisfits(form, prefix);
            EXPECT_TRUE(dialogs.isEmpty()) << code.toStdString() << " " << state << " dialogs:\n  "
                                           << dialogs.join(QStringLiteral("\n  ")).toStdString();
            if (QLatin1String(state) == QLatin1String("full"))
                checkTexts(code);
        }
    };
    checkAll("unlinked");

    // Linked, with everything read from the station (Upload): values and the linked captions
    // shown. (The window links by itself once shown; the new-device question may have come and
    // gone unanswered during the first loop.)
    form.Activated();
    ASSERT_TRUE(WaitUntil([&] {
        form.onLinkMonitorTimer();
        return frame->DeviceLinked() && !BusyGuard::Active();
    }));
    ASSERT_FALSE(frame->DataChanged()) << "nothing to ask about before the upload";
    prompter.Clear();
    Child<QAbstractButton>(frame, "Btn_Upload")->click();
    ASSERT_EQ(prompter.Texts(ScriptedPrompter::Kind::Info), QStringList{Lang("APP_UploadSucc")});
    Settle(100);
    // A diagnosis fills the Debug page and shows its voltage columns.
    frame->Pager()->setCurrentIndex(PageIndexOf("Page_Debug"));
    QWidget* debug = frame->Page(PageIndexOf("Page_Debug"));
    Child<QSpinBox>(debug, "Edit_EndAddr")->setValue(32);
    Child<QAbstractButton>(debug, "Btn_Diagnose")->click();
    Settle(50);
    // A trace fills the Trace page.
    frame->Pager()->setCurrentIndex(PageIndexOf("Page_Trace"));
    QWidget* trace = frame->Page(PageIndexOf("Page_Trace"));
    Child<QAbstractButton>(trace, "Btn_StartTrace")->click();
    ASSERT_TRUE(WaitUntil(
        [&] { return Child<QTableView>(trace, "Grid_Trace")->model()->rowCount() >= 12; }));
    Child<QAbstractButton>(trace, "Btn_StopTrace")->click();
    // The station's cards fill the card list.
    frame->Pager()->setCurrentIndex(PageIndexOf("Page_Access"));
    Child<QTabWidget>(&form, "AccessPager")->setCurrentIndex(1);
    Child<QAbstractButton>(frame->Page(PageIndexOf("Page_Access")), "Btn_Importfromdevice")
        ->click();
    Child<QTabWidget>(&form, "AccessPager")->setCurrentIndex(0);
    // Names as long as the grid shows whole, and the control buttons with their pictures.
    RecordTableModel* model = names.Editor().NameListModel();
    const int nameColumn = model->ColumnOfField(QStringLiteral("Name"));
    for (const auto& [row, text] :
         {std::pair{4, "Wellington"}, std::pair{5, "Wojciechow"}, std::pair{6, "MacAllaway"}})
        model->setData(model->index(row, nameColumn), QString::fromLatin1(text));
    Child<QAbstractButton>(&names, "Chk_GMButton")->click();
    Child<QComboBox>(&names, "ICB_Cancel")->setCurrentIndex(0);
    Child<QComboBox>(&names, "ICB_GM")->setCurrentIndex(1);
    Settle(50);
    checkAll("full");
    form.SelectLanguage(QStringLiteral("ENU"));
    form.close();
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
