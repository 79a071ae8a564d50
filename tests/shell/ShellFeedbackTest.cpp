// The main window as a new user meets it: a way back from the save question, a status that is
// the status now (also while a box is open), the port and why it is not open, a COM dialog that
// says which port wins. And the user's work kept:
// an upload over unsaved edits asks first, a sort says what it moves and Edit > Undo takes a sort
// or an import back, the window opens where it was last when that fits the screen, and Help >
// About and the splash say what the program is.

#include "device/DeviceRecord.h"
#include "device/RecordTableModel.h"
#include "lang/LanguageTexts.h"
#include "lang/Settings.h"
#include "ops/NameListExchange.h"
#include "shell/AboutDialog.h"
#include "shell/ComSettingsDialog.h"
#include "shell/MainWindow.h"
#include "shell/SplashWindow.h"
#include "shell/StatusPanel.h"
#include "support/WindowTestSupport.h"
#include "ui/BusyGuard.h"
#include "ui/StatusPictures.h"
#include "workspace/InfoPage.h"
#include "workspace/NameListEditor.h"
#include "workspace/NameListPage.h"
#include "workspace/WorkspaceFrame.h"
#include "workspace/WorkspacePages.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

using Kind = ScriptedPrompter::Kind;

class ShellFeedbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowTestApp();
        ASSERT_TRUE(dir.isValid());
        SetProgramFolder(dir.path());
        CurrentLanguageTexts() = LanguageTexts();
        settings = std::make_unique<Settings>(dir.path(), dir.filePath("user"));
    }
    void TearDown() override {
        form.reset();
        SetProgramFolder(QString());
    }
    void MakeForm(const QString& port = QStringLiteral("/nonexistent/ttyKV450")) {
        form = std::make_unique<MainWindow>(*settings, port);
    }
    WorkspaceFrame& Frame() const { return *form->DefDeviceWorkFrame(); }
    NameListEditor& Names() const {
        return static_cast<NameListPage*>(Frame().Page(PageIndexOf("Page_NameList")))->Editor();
    }
    // A user's edit of a name-list cell (1-based user code).
    void EditCell(int userCode, const char* field, const QString& value) {
        RecordTableModel* model = Names().NameListModel();
        ASSERT_TRUE(model->setData(model->index(userCode - 1, model->ColumnOfField(field)), value));
    }
    NameListRows Rows() const { return ReadNameListRows(Names().m_nameListTable); }

    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    ScriptedPrompter prompter;
    ScopedPrompter scopedPrompter{prompter};
    ScopedFormHook forms;
    std::unique_ptr<MainWindow> form;
};

TEST_F(ShellFeedbackTest, CancelInTheSaveQuestionAbandonsTheCommand) {
    MakeForm();
    form->Activated();
    WorkspaceFrame* frame = form->DefDeviceWorkFrame();
    frame->Device().SetProjectName("kept");
    const struct {
        const char* command;
        std::function<void()> run;
    } commands[] = {
        {"New", [&] { form->onFileNew(); }},
        {"Open", [&] { form->onFileOpen(); }},
        {"Exit", [&] { EXPECT_FALSE(form->close()); }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        frame->SetDataChanged();
        prompter.Clear();
        prompter.PlanYesNoCancel(YesNoCancel::Cancel);
        c.run();
        EXPECT_EQ(prompter.Texts(Kind::YesNoCancel),
                  QStringList{"The device data has changed,Do you want save?"});
        // Nothing else happened: no dialog, the workspace and the window as they were.
        EXPECT_EQ(prompter.History().size(), 1u);
        EXPECT_EQ(frame->Device().ProjectName(), "kept");
        EXPECT_TRUE(frame->DataChanged());
        EXPECT_TRUE(form->Link().Running());
    }
}

TEST_F(ShellFeedbackTest, StatusFollowsTheLinkWhileABoxIsOpen) {
    SimulatedDoorStation station;
    ASSERT_TRUE(station.Start());
    MakeForm(station.DevicePath());
    form->Activated();
    ASSERT_TRUE(WaitUntil([&] { return form->DeviceLinked(); }));
    form->onLinkMonitorTimer();
    QWidget* info = form->DefDeviceWorkFrame()->Page(PageIndexOf("Page_Info"));
    auto* upload = Child<QPushButton>(form->DefDeviceWorkFrame(), "Btn_Upload");
    ASSERT_FALSE(Child<QLabel>(info, "Label_PDevLink")->isHidden());
    ASSERT_TRUE(upload->isEnabled());

    // A box is open inside an operation (the busy guard holds) when the station goes away.
    BusyGuard boxOpen;
    station.Stop();
    ASSERT_TRUE(WaitUntil([&] { return !form->DeviceLinked(); }));
    form->onLinkMonitorTimer();
    EXPECT_EQ(form->Panel(1)->Picture(), kPicDeviceUnlinked);
    EXPECT_TRUE(Child<QLabel>(info, "Label_PDevLink")->isHidden());
    EXPECT_FALSE(Child<QLabel>(info, "Label_PDevUnLink")->isHidden());
    EXPECT_FALSE(upload->isEnabled());
}

TEST_F(ShellFeedbackTest, StatusBarNamesThePortTriedAndWhyItIsNotOpen) {
    const struct {
        QString portOverride;
        QString start;     // the panel text begins with
        QString contains;  // and holds the reason
    } cases[] = {
        {QStringLiteral("/nonexistent/ttyKV450"), QStringLiteral("/nonexistent/ttyKV450: "),
         QStringLiteral("no such device")},
        // By number: which COM port, the device it maps to, and why.
        {QString(), QStringLiteral("COM12 "), QStringLiteral(": ")},
    };
    settings->SetPortNum(12);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.toStdString());
        MakeForm(c.portOverride);
        form->Activated();
        ASSERT_TRUE(WaitUntil([&] { return !form->Link().PortError().isEmpty(); }));
        form->onLinkMonitorTimer();
        const QString shown = form->Panel(2)->Text();
        EXPECT_TRUE(shown.startsWith(c.start)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(c.contains)) << shown.toStdString();
        EXPECT_EQ(form->Panel(2)->toolTip(), shown);
        form.reset();
    }
}

TEST_F(ShellFeedbackTest, ComDialogChoiceClearsThePathAndOkNeedsAChoice) {
    auto mapper = [](int port) { return QStringLiteral("/dev/ttyUSB%1").arg(port - 1); };
    auto form =
        CreateForm<ComSettingsDialog>(nullptr, 2, 9615, QStringLiteral("/dev/pts/9"), mapper);
    // The path is the one opened, and the dialog says so beside the entry.
    EXPECT_EQ(form->m_comDeviceLabel->text(), QStringLiteral("\u2192 9"));
    EXPECT_TRUE(form->m_okButton->isEnabled());

    form->m_comPortEdit->setCurrentIndex(2);
    emit form->m_comPortEdit->activated(2);  // the user chooses COM3
    EXPECT_TRUE(form->m_devicePathEdit->currentText().isEmpty());
    EXPECT_EQ(form->m_comDeviceLabel->text(), QStringLiteral("ttyUSB2"));
    form->m_okButton->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->ComPort(), 3);
    EXPECT_TRUE(form->DevicePath().isEmpty());

    auto none = CreateForm<ComSettingsDialog>(nullptr, 0, 9615, QString(), mapper);
    EXPECT_FALSE(none->m_okButton->isEnabled());
    EXPECT_FALSE(none->m_okButton->toolTip().isEmpty()) << "says what is missing";
}

// ---- an upload never drops unsaved edits unasked --------------------------------------------

TEST_F(ShellFeedbackTest, UploadOverUnsavedEditsAsksToSaveFirst) {
    SimulatedDoorStation station;
    ASSERT_TRUE(station.Start());
    const int stationTalkTime = station.State().params.talkTime;
    MakeForm(station.DevicePath());
    form->Activated();
    // The first link asks whether to read everything; unplanned, the answer is No.
    ASSERT_TRUE(WaitUntil([&] { return prompter.Count(Kind::YesNo) == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return !BusyGuard::Active(); }));
    form->onLinkMonitorTimer();
    auto* talkTime = Child<QSpinBox>(&Frame(), "Edit_TalkTime");
    const QString question = Lang("APP_ConfirmFileSave");

    const struct {
        const char* name;
        bool newDevice;  // the upload of "A new device was found", else the Upload button
        bool edited;     // the workspace holds an unsaved edit
        YesNoCancel answer;
        bool uploaded;
        bool saved;
    } cases[] = {
        {"Upload, Cancel", false, true, YesNoCancel::Cancel, false, false},
        {"Upload, No", false, true, YesNoCancel::No, true, false},
        {"Upload, Yes", false, true, YesNoCancel::Yes, true, true},
        {"Upload, nothing changed", false, false, YesNoCancel::Cancel, true, false},
        {"New device, Cancel", true, true, YesNoCancel::Cancel, false, false},
        {"New device, No", true, true, YesNoCancel::No, true, false},
        {"New device, Yes", true, true, YesNoCancel::Yes, true, true},
    };
    int fileNumber = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame().Device().SetDeviceFile(QString());  // Save asks for a file
        talkTime->setValue(c.edited ? 77 : stationTalkTime);
        if (!c.edited)
            Frame().ClearDataChanged();
        ASSERT_EQ(Frame().DataChanged(), c.edited);
        prompter.Clear();
        const QString file = dir.filePath(QStringLiteral("kept%1.ddx").arg(++fileNumber));
        if (c.edited)
            prompter.PlanYesNoCancel(c.answer);
        if (c.saved)
            prompter.PlanSaveFile(file);
        if (c.newDevice) {
            Frame().Device().SetSerial(QStringLiteral("another station"));
            prompter.PlanYesNo(true);  // read all of its data
            RunCommand([&] { Frame().CheckNewDevice(); });
        } else {
            Child<QPushButton>(&Frame(), "Btn_Upload")->click();
        }

        EXPECT_EQ(prompter.Texts(Kind::YesNoCancel),
                  c.edited ? QStringList{question} : QStringList{});
        EXPECT_EQ(talkTime->value(), c.uploaded ? stationTalkTime : 77);
        EXPECT_EQ(prompter.Texts(Kind::Info).contains(Lang("APP_UploadSucc")), c.uploaded);
        EXPECT_EQ(QFile::exists(file), c.saved);
        if (c.saved) {
            DeviceRecord saved;
            saved.LoadFromFile(file);
            EXPECT_EQ(saved.Params().talkTime, 77) << "the edit was saved before the upload";
        }
        if (!c.uploaded) {
            EXPECT_TRUE(Frame().DataChanged()) << "Cancel leaves the edits as they were";
        }
        EXPECT_EQ(prompter.Count(Kind::Error), 0);
    }
}

// ---- sorting says what it moves; Edit > Undo takes it back ----------------------------------

TEST_F(ShellFeedbackTest, SortAsksFirstAndUndoTakesSortsAndImportsBack) {
    MakeForm();
    QAction* undo = form->m_editUndoAction;
    EXPECT_EQ(undo->shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_TRUE(form->m_editMenu->actions().contains(undo));
    const auto expectNothingToUndo = [&] {
        EXPECT_FALSE(undo->isEnabled());
        EXPECT_EQ(undo->toolTip(), Lang("APP_NothingToUndo"));
    };
    expectNothingToUndo();

    EditCell(1, "RoomNo", "12");
    EditCell(1, "Name", "Zed");
    EditCell(2, "RoomNo", "3");
    EditCell(2, "Name", "Anna");
    EditCell(3, "Name", "Mia");
    expectNothingToUndo();  // the user's own edits are not what Undo takes back
    const NameListRows typed = Rows();
    auto* page = Frame().Page(PageIndexOf("Page_NameList"));
    const auto sortByName = [&] { Child<QPushButton>(page, "Btn_SortByName")->click(); };

    // No: nothing moves, nothing to undo. The question says how many names move.
    prompter.PlanYesNo(false);
    sortByName();
    EXPECT_EQ(prompter.Texts(Kind::YesNo), QStringList{LangNumber("APP_ConfirmSortNameList", 3)});
    EXPECT_EQ(Rows(), typed);
    expectNothingToUndo();

    // Yes: sorted; Undo puts every room number and name back on its user code.
    prompter.PlanYesNo(true);
    sortByName();
    ASSERT_NE(Rows(), typed);
    EXPECT_EQ(Rows()[0].name, QStringLiteral("Anna"));
    EXPECT_EQ(Rows()[0].btnIndex, typed[0].btnIndex) << "buttons stay with their user codes";
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_NE(undo->toolTip(), Lang("APP_NothingToUndo"));
    Frame().ClearDataChanged();
    undo->trigger();
    EXPECT_EQ(Rows(), typed);
    EXPECT_TRUE(Frame().DataChanged()) << "what Undo put back is unsaved";
    expectNothingToUndo();

    // An import, then a sort: taken back one after the other, to the rows typed.
    const QString file = dir.filePath("names.txt");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("7 Yara\r\n1 Bo\r\n");
    }
    prompter.PlanOpenFile(file);
    prompter.PlanYesNo(true);  // the rows it replaces
    Child<QPushButton>(page, "Btn_ImportNameList")->click();
    const NameListRows imported = Rows();
    ASSERT_EQ(imported[1].name, QStringLiteral("Bo"));
    prompter.PlanYesNo(true);
    sortByName();
    ASSERT_NE(Rows(), imported);
    undo->trigger();
    EXPECT_EQ(Rows(), imported);
    EXPECT_TRUE(undo->isEnabled());
    undo->trigger();
    EXPECT_EQ(Rows(), typed);
    expectNothingToUndo();

    // A sort in order already moves nothing and asks nothing; the user's edit after a sort
    // ends what Undo can take back (it would write over the edit).
    prompter.Clear();
    prompter.PlanYesNo(true);
    sortByName();
    sortByName();
    EXPECT_EQ(prompter.Count(Kind::YesNo), 1);
    EXPECT_TRUE(undo->isEnabled());
    EditCell(5, "Name", "Zoe");
    expectNothingToUndo();
}

// The question before a sort has No as its default: Enter does not move the names.
// ---- where the window opens ----------------------------------------------------------------

TEST(WindowPlaceTest, RememberedPlaceOnlyWhenItFitsTheScreen) {
    const QRect screen(0, 0, 1366, 738);  // 1366 by 768 less a desktop panel
    const QRect opening(83, 29, MainWindow::kOpeningWidth, MainWindow::kOpeningHeight);
    const struct {
        const char* name;
        QRect available;
        QRect remembered;
        QRect opened;
    } cases[] = {
        {"first start", screen, QRect(), opening},
        {"fits", screen, QRect(40, 30, 1250, 700), QRect(40, 30, 1250, 700)},
        {"on a screen no longer there", screen, QRect(1500, 30, 1200, 680), opening},
        {"larger than the screen", screen, QRect(0, 0, 1600, 900), opening},
        {"smaller than the window may be", screen, QRect(10, 10, 700, 500), opening},
        {"the smallest size", screen, QRect(10, 10, 761, 630), QRect(10, 10, 761, 630)},
        {"small screen", QRect(0, 0, 1024, 600), QRect(), QRect(0, 0, 1024, 600)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MainWindow::OpeningGeometry(c.remembered, c.available), c.opened);
    }
}

TEST_F(ShellFeedbackTest, ClosingRemembersThePlaceAndTheNextStartTakesIt) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    MakeForm();
    form->show();
    // Within the screen and not smaller than the window may be, whatever the screen's size.
    form->setGeometry(QRect(available.topLeft() + QPoint(10, 10),
                            QSize(MainWindow::kSmallestWidth, MainWindow::kSmallestHeight)
                                .boundedTo(available.size() - QSize(20, 20))));
    Settle(20);
    const QRect closedAt = form->normalGeometry();
    ASSERT_TRUE(form->close());
    EXPECT_EQ(settings->WindowGeometry(), closedAt);

    Settings again(dir.path(), dir.filePath("user"));
    ASSERT_EQ(again.ReadSettingsFile(), Settings::ReadResult::Read);
    EXPECT_EQ(again.WindowGeometry(), closedAt);
    form = std::make_unique<MainWindow>(again, QStringLiteral("/nonexistent/ttyKV450"));
    EXPECT_EQ(form->geometry(), closedAt);
}

// ---- what the program is -------------------------------------------------------------------

TEST_F(ShellFeedbackTest, AboutShowsTheVersionsAndTheLicence) {
    MakeForm();
    EXPECT_TRUE(form->m_helpMenu->actions().contains(form->m_helpAboutAction));
    QStringList shown;
    ScopedFormHook hook([&](BaseForm& base) {
        auto& about = dynamic_cast<AboutDialog&>(base);
        shown << about.windowTitle() << about.m_versionLabel->text()
              << about.m_qtVersionLabel->text() << about.m_licenceLabel->text();
        about.m_okButton->click();
        return about.result();
    });
    form->m_helpAboutAction->trigger();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0], Lang("Title_About"));
    EXPECT_EQ(shown[1], Lang("Label_AboutVersion") + QStringLiteral(" " KV450_VERSION));
    EXPECT_EQ(shown[2], Lang("Label_AboutQtVersion") + u' ' + QString::fromLatin1(qVersion()));
    EXPECT_EQ(shown[3], Lang("APP_AboutLicence"));
}

TEST(SplashTest, StaysLongEnoughToBeReadAndAClickClosesIt) {
    WindowTestApp();
    const struct {
        qint64 shownForMs;
        bool hiddenAtOnce;
    } cases[] = {{0, false},
                 {SplashWindow::kShortestShowMs - 1, false},
                 {SplashWindow::kShortestShowMs, true},
                 {5000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownForMs);
        SplashWindow splash;
        splash.show();
        splash.FinishAfter(c.shownForMs);
        EXPECT_EQ(splash.isHidden(), c.hiddenAtOnce);
    }
    SplashWindow splash;
    splash.show();
    splash.FinishAfter(0);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&splash, &click);
    EXPECT_TRUE(splash.isHidden());
}

}  // namespace
