// The main window: start-up settings, the link monitor, the new-device
// reaction, the save prompt, the COM settings and the language menu.

#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "link/ComPortMap.h"
#include "link/InfoCommands.h"
#include "shell/ComSettingsDialog.h"
#include "shell/LogViewDialog.h"
#include "shell/Startup.h"
#include "shell/StatusPanel.h"
#include "support/MainWindowFixture.h"
#include "ui/BusyGuard.h"
#include "ui/EnabledWithReason.h"
#include "ui/StatusPictures.h"
#include "workspace/InfoPage.h"
#include "workspace/WorkspaceFrame.h"
#include "workspace/WorkspacePages.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using Kind = ScriptedPrompter::Kind;

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The window with the English language file in its folder, as installed.
class MainWindowTest : public MainWindowFixture {
protected:
    // The base fixture's setup runs first, then an English language file with a single key is
    // written into the folder, so English is always a language the window can offer and fall back
    // on.
    void SetUp() override {
        MainWindowFixture::SetUp();
        WriteFile("Language.ENU", "Language_English=English\r\n");
    }
};

// The first start takes its language from the locale passed to PrepareSettings, but only when that
// language's file is present. Without Language.DEU it settles on ENU, and with it it stores DEU
// together with the default port 1 and baud rate 9615.
TEST_F(MainWindowTest, FirstStartChoosesTheLocaleLanguageOnlyWithItsFile) {
    PrepareSettings(*settings, QStringLiteral("DEU"));
    EXPECT_TRUE(ReadFile(dir.filePath("Config.xml")).contains("Language=\"ENU\""));
    EXPECT_EQ(CurrentLanguageTexts().CurrentCode(), QStringLiteral("ENU"));

    // Deleting Config.xml makes the second PrepareSettings a first start again; otherwise the ENU
    // just stored would be read back and the locale ignored.
    QFile::remove(dir.filePath("Config.xml"));
    // ApplicationTitle feeds the window title as "<title> - UnNamed", and Label_MM_File feeds the
    // File menu; both are checked once the form exists.
    WriteFile("Language.DEU", "ApplicationTitle=KV450-Konfig\r\nLabel_MM_File=&Datei\r\n");
    PrepareSettings(*settings, QStringLiteral("DEU"));
    const QByteArray config = ReadFile(dir.filePath("Config.xml"));
    EXPECT_TRUE(config.contains("Language=\"DEU\"")) << config.toStdString();
    EXPECT_TRUE(config.contains("PortNum=\"1\""));
    EXPECT_TRUE(config.contains("BaudRate=\"9615\""));

    MakeForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("KV450-Konfig - UnNamed"));
    EXPECT_EQ(form->m_fileMenu->title(), QStringLiteral("&Datei"));
    EXPECT_TRUE(form->LanguageAction("DEU")->isChecked());
    EXPECT_EQ(settings->PortNum(), 1);
}

// Stored settings win over the locale: FRA is passed, but Config.xml names ENU. The stored port 3
// is taken, while the stored 19200 is expected to read back as 9615.
TEST_F(MainWindowTest, StoredSettingsAreReadAndTheWindowIsLaidOut) {
    WriteFile("Config.xml",
              "<Root>\r\n  <ComPort PortNum=\"3\" BaudRate=\"19200\"/>\r\n  <Language "
              "Language=\"ENU\"/>\r\n</Root>\r\n");
    PrepareSettings(*settings, QStringLiteral("FRA"));
    EXPECT_EQ(settings->PortNum(), 3);
    EXPECT_EQ(settings->BaudRate(), 9615);

    MakeForm();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("KV450-Config - UnNamed"));
    EXPECT_EQ(form->centralWidget()->objectName(), QStringLiteral("DefDeviceWorkFrame"));
    // The window opens at the fixed opening size and status-bar height, whatever the screen.
    EXPECT_EQ(form->width(), MainWindow::kOpeningWidth);
    EXPECT_EQ(form->height(), MainWindow::kOpeningHeight);
    EXPECT_EQ(form->statusBar()->height(), MainWindow::kStatusBarHeight);
    EXPECT_TRUE(form->LanguageAction("ENU")->isChecked());
    EXPECT_FALSE(form->m_helpViewLogAction->isVisible());
    // With nothing linked, the first two status panels show their plain English captions, and the
    // third keeps a width of at least 200.
    EXPECT_EQ(form->Panel(0)->Text(), QStringLiteral("Com"));
    EXPECT_EQ(form->Panel(1)->Text(), QStringLiteral("Device"));
    EXPECT_GE(form->Panel(2)->width(), 200);
    // Only languages whose file exists are offered.
    EXPECT_TRUE(form->LanguageAction("ENU")->isVisible());
    // FRA has no file in the folder, so its menu entry stays hidden even though FRA was the
    // locale.
    EXPECT_FALSE(form->LanguageAction("FRA")->isVisible());
    // The link thread starts only on Activated, as the next tests show, so merely building the
    // form opens no port.
    EXPECT_FALSE(form->Link().Running()) << "no thread before the first activation";
}

// With no station at the device path, the link thread records a port error. One monitor tick then
// turns that into the closed and unlinked pictures, a tooltip with the reason, and both blink
// timers running.
TEST_F(MainWindowTest, ClosedPortBlinksAndAsksForTheDevice) {
    MakeForm();
    form->Activated();
    ASSERT_TRUE(form->Link().Running());
    EXPECT_TRUE(form->m_linkMonitorTimer->isActive());
    // The tick only reads the port error; it must already be set by the link thread, or the tick
    // would still show the initial state.
    ASSERT_TRUE(WaitUntil([&] { return !form->Link().PortError().isEmpty(); }));
    form->onLinkMonitorTimer();
    EXPECT_EQ(form->Panel(0)->Picture(), kPicPortClosed);
    EXPECT_EQ(form->Panel(1)->Picture(), kPicDeviceUnlinked);
    EXPECT_FALSE(form->Panel(0)->toolTip().isEmpty()) << "the reason the port is closed";
    EXPECT_TRUE(form->m_portBlinkTimer->isActive());
    EXPECT_TRUE(form->m_linkBlinkTimer->isActive());
    QWidget* info = form->DefDeviceWorkFrame()->Page(PageIndexOf("Page_Info"));
    EXPECT_FALSE(Child<QLabel>(&*info, "Label_PDevUnLink")->isHidden());
    EXPECT_TRUE(Child<QLabel>(&*info, "Label_PDevLink")->isHidden());
    EXPECT_EQ(Child<QLabel>(&*info, "Label_Model")->text(), QStringLiteral("Unknown"));
    // Compare with Station is not offered without a station, and says why.
    EXPECT_FALSE(form->m_fileCompareAction->isEnabled());
    EXPECT_EQ(form->m_fileCompareAction->toolTip(), NoStationReason());

    // Blinking: picture and text off, then on again.
    form->onPortBlinkTimer();
    // Each port blink call flips the first panel: the first call clears its picture (-1) and text,
    // and the second puts kPicPortClosed and "Com" back.
    EXPECT_EQ(form->Panel(0)->Picture(), -1);
    EXPECT_TRUE(form->Panel(0)->Text().isEmpty());
    form->onPortBlinkTimer();
    EXPECT_EQ(form->Panel(0)->Picture(), kPicPortClosed);
    EXPECT_EQ(form->Panel(0)->Text(), QStringLiteral("Com"));
}

TEST_F(MainWindowTest, LinkedStationShowsBothPanelsAndIsReadOnce) {
    ASSERT_TRUE(MakeFormOnStation());
    ASSERT_TRUE(WaitUntil([&] { return form->DeviceLinked(); }));
    // The new-device notification arrives, the scripted answer is No: only
    // the device and access information are read.
    ASSERT_TRUE(WaitUntil([&] { return prompter.Count(Kind::YesNo) == 1; }));
    // The tick comes after the answered question, so the panels reflect the settled link: both
    // pictures show linked and neither blink timer runs.
    form->onLinkMonitorTimer();
    EXPECT_EQ(form->Panel(0)->Picture(), kPicPortOpen);
    EXPECT_EQ(form->Panel(1)->Picture(), kPicDeviceLinked);
    EXPECT_FALSE(form->m_portBlinkTimer->isActive());
    EXPECT_FALSE(form->m_linkBlinkTimer->isActive());
    QWidget* info = form->DefDeviceWorkFrame()->Page(PageIndexOf("Page_Info"));
    EXPECT_FALSE(Child<QLabel>(&*info, "Label_PDevLink")->isHidden());
    EXPECT_TRUE(Child<QLabel>(&*info, "Label_PDevUnLink")->isHidden());
    // The serial on the Info page matches the simulated station's, which proves the device
    // information was read despite the No.
    EXPECT_EQ(Child<QLabel>(&*info, "Label_Serial")->text(),
              QString::fromLatin1(station.State().serial));
    EXPECT_EQ(prompter.Count(Kind::Error), 0);
    EXPECT_TRUE(form->m_fileCompareAction->isEnabled());

    // View Log takes the traffic lines ("tick:   HEX") and empties the log.
    QString logText;
    {
        // The hook stands in for running the dialog: it copies the log text and returns Accepted.
        // The braces end the hook before the rest of the test.
        ScopedFormHook hook([&](BaseForm& base) {
            logText = dynamic_cast<LogViewDialog&>(base).m_logList->toPlainText();
            return int(QDialog::Accepted);
        });
        form->onHelpViewLog();
    }
    // ":   " is the separator between tick and hex in each traffic line, so finding it shows at
    // least one line reached the dialog.
    EXPECT_TRUE(logText.contains(QStringLiteral(":   "))) << logText.left(200).toStdString();

    // The line goes down: the next tick clears the information once.
    form->StopCommThread();
    // After StopCommThread, a single tick is enough to reset the serial to "Unknown" and show the
    // port closed.
    form->onLinkMonitorTimer();
    EXPECT_EQ(Child<QLabel>(&*info, "Label_Serial")->text(), QStringLiteral("Unknown"));
    EXPECT_EQ(form->Panel(0)->Picture(), kPicPortClosed);
}

// A station reporting model KV45-B is refused with an error, no new-device question is asked, and
// the device stays unlinked with its picture blinking.
TEST_F(MainWindowTest, StationOfAnotherModelIsRefusedOncePerLink) {
    station.SetModel(QStringLiteral("KV45-B"));
    ASSERT_TRUE(MakeFormOnStation());
    ASSERT_TRUE(WaitUntil([&] { return form->Link().StationPresent(); }));
    ASSERT_TRUE(WaitUntil([&] { return prompter.Count(Kind::Error) >= 1; }));
    EXPECT_EQ(prompter.Texts(Kind::Error),
              QStringList{"Invalid device model,Please connect valid device"});
    EXPECT_FALSE(form->DeviceLinked());
    form->onLinkMonitorTimer();
    EXPECT_EQ(form->Panel(0)->Picture(), kPicPortOpen);
    EXPECT_EQ(form->Panel(1)->Picture(), kPicDeviceUnlinked);
    EXPECT_TRUE(form->m_linkBlinkTimer->isActive());
    // Settle(1500) lets further monitor ticks and notifications run on the same link. The error
    // count must stay at 1, showing the refusal is shown once per link.
    Settle(1500);
    EXPECT_EQ(prompter.Count(Kind::Error), 1);
    EXPECT_EQ(prompter.Count(Kind::YesNo), 0);
}

// The reply is handed straight to onNewDevice without a station. The four-character model "KV45"
// is refused with the same text as KV45-B.
TEST_F(MainWindowTest, NewDeviceModelCheckTakesTheFirstFiveCharacters) {
    MakeForm();
    auto reply = std::make_unique<Reply37Model>();
    reply->SetModel(QStringLiteral("KV45"));
    form->onNewDevice(std::move(reply));
    EXPECT_EQ(prompter.Texts(Kind::Error),
              QStringList{"Invalid device model,Please connect valid device"});
}

// While a BusyGuard lives, close is refused silently: no prompt, and the link keeps running. Once
// the guard leaves its scope, close succeeds.
TEST_F(MainWindowTest, ClosingIsRefusedWhileAnOperationRuns) {
    MakeForm();
    form->Activated();
    {
        BusyGuard busy;
        EXPECT_FALSE(form->close());
        EXPECT_TRUE(form->Link().Running());
    }
    EXPECT_TRUE(prompter.History().empty());
    EXPECT_TRUE(form->close());
}

// With data changed, No to the save question closes without offering a save dialog, and stops both
// the link thread and the monitor timer.
TEST_F(MainWindowTest, SavePromptNoClosesWithoutSaving) {
    MakeForm();
    form->Activated();
    form->DefDeviceWorkFrame()->SetDataChanged();
    prompter.PlanYesNoCancel(YesNoCancel::No);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(prompter.Texts(Kind::YesNoCancel),
              QStringList{"The device data has changed,Do you want save?"});
    EXPECT_EQ(prompter.Count(Kind::SaveFile), 0);
    EXPECT_FALSE(form->Link().Running());
    EXPECT_FALSE(form->m_linkMonitorTimer->isActive());
}

// Yes opens Save As, but no file is planned for it, so it ends unanswered. The window stays open,
// the link runs on, and the data still counts as changed.
TEST_F(MainWindowTest, SavePromptYesThenCancelledSaveAsKeepsTheWindow) {
    MakeForm();
    form->Activated();
    form->DefDeviceWorkFrame()->SetDataChanged();
    prompter.PlanYesNoCancel(YesNoCancel::Yes);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(prompter.Texts(Kind::SaveFile), QStringList{"Save"});
    EXPECT_TRUE(form->m_linkMonitorTimer->isActive());
    EXPECT_TRUE(form->Link().Running());
    EXPECT_TRUE(form->DefDeviceWorkFrame()->DataChanged());

    // The same question before New: Cancel in Save As keeps the workspace.
    form->DefDeviceWorkFrame()->Device().SetProjectName("kept");
    prompter.PlanYesNoCancel(YesNoCancel::Yes);
    form->onFileNew();
    EXPECT_EQ(form->DefDeviceWorkFrame()->Device().ProjectName(), QStringLiteral("kept"));

    // Yes with a file: saved, then New runs.
    const QString path = dir.filePath("before-new.ddx");
    // Here Yes is followed by a planned path. The file is written, the changed flag clears, and
    // New resets the title to UnNamed.
    prompter.PlanYesNoCancel(YesNoCancel::Yes);
    prompter.PlanSaveFile(path);
    form->onFileNew();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(form->DefDeviceWorkFrame()->DataChanged());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("KV450-Config - UnNamed"));
}

// The dialog shows the stored port 4 as "COM4". Index 6 picks COM7, since the list pairs index i
// with COM(i+1). Choosing it stores PortNum 7, writes it to Config.xml and restarts the link on
// that port's device path.
TEST_F(MainWindowTest, ComSettingsShowTheStoredPortAndStoreTheChosenOne) {
    settings->SetPortNum(4);
    MakeForm();
    form->Activated();
    ASSERT_TRUE(form->Link().Running());
    QString shown;
    ScopedFormHook hook([&](BaseForm& base) {
        auto& dialog = dynamic_cast<ComSettingsDialog&>(base);
        shown = dialog.m_comPortEdit->currentText();
        dialog.m_comPortEdit->setCurrentIndex(6);
        dialog.m_okButton->click();
        return dialog.result();
    });
    form->onSettingsCom();
    EXPECT_EQ(shown, QStringLiteral("COM4"));
    EXPECT_EQ(settings->PortNum(), 7);
    EXPECT_TRUE(ReadFile(settings->WritePath()).contains("PortNum=\"7\""));
    ASSERT_TRUE(form->Link().Running());
    EXPECT_EQ(form->Link().DevicePath(), ComPortDevicePath(7));
    // Choosing a port in the dialog also drops any --port override, so the stored port is the one
    // used from then on.
    EXPECT_TRUE(form->PortOverride().isEmpty()) << "a port chosen in the dialog replaces --port";
}

TEST_F(MainWindowTest, LanguageSwitchReappliesTextsAndIsStored) {
    // The file name is in lower case, yet DEU is offered, so the language file is found regardless
    // of case. Language_German supplies the menu entry's own text.
    WriteFile("language.deu",
              "Label_MM_File=&Datei\r\nLabel_PageInfo=Informationen\r\nLanguage_German=Deutsch\r\n"
              "Btn_Upload=Hochladen\r\nAPP_Unknown=Unbekannt\r\n");
    MakeForm();
    EXPECT_TRUE(form->LanguageAction("DEU")->isVisible());
    form->SelectLanguage(QStringLiteral("DEU"));
    EXPECT_EQ(form->m_fileMenu->title(), QStringLiteral("&Datei"));
    EXPECT_EQ(form->LanguageAction("DEU")->text(), QStringLiteral("Deutsch"));
    EXPECT_TRUE(form->LanguageAction("DEU")->isChecked());
    WorkspaceFrame* frame = form->DefDeviceWorkFrame();
    EXPECT_EQ(frame->Pager()->tabText(0), QStringLiteral("Informationen"));
    EXPECT_EQ(Child<QPushButton>(&*frame, "Btn_Upload")->text(), QStringLiteral("Hochladen"));
    // APP_Unknown supplies the placeholder shown in the Model label while nothing is linked.
    EXPECT_EQ(Child<QLabel>(&*frame, "Label_Model")->text(), QStringLiteral("Unbekannt"));
    EXPECT_TRUE(ReadFile(settings->WritePath()).contains("Language=\"DEU\""));
    // Qt's own texts (the standard buttons of every box) follow, where Qt ships them.
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    // Qt's own button texts switch only when Qt's German translation is installed;
    // QtTextsTranslated reports whether it loaded, and a missing package fails the test.
    if (form->QtTextsTranslated())
        EXPECT_EQ(cancel, QStringLiteral("Abbrechen"));
    else
        ADD_FAILURE() << "Qt's German translation is not installed (qt6-translations-l10n)";

    // Switching back to ENU restores the English texts and unloads Qt's translation, so Cancel
    // reads "Cancel" again.
    form->SelectLanguage(QStringLiteral("ENU"));
    EXPECT_EQ(form->m_fileMenu->title(), QStringLiteral("&File"));
    EXPECT_EQ(frame->Pager()->tabText(0), QStringLiteral("Information"));
    EXPECT_FALSE(form->QtTextsTranslated());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

}  // namespace
