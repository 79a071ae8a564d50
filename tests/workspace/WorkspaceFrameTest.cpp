// The workspace frame with its Information and Parameter pages: what they
// show, what they store and what reaches the door station.

#include "device/ButtonNumbering.h"
#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "support/FrameFixture.h"
#include "ui/WorkPageBase.h"
#include "workspace/InfoPage.h"
#include "workspace/NameListPage.h"
#include "workspace/ParamPage.h"
#include "workspace/WorkspaceFrame.h"
#include "workspace/WorkspacePages.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

using Kind = ScriptedPrompter::Kind;

// The operation left nothing behind.
void ExpectCleanedUp(const WorkspaceFrame& frame) {
    // Each check covers one thing a long operation may leave behind: the progress bar, the tip
    // text under it, a busy cursor still on Qt's override-cursor stack (overrideCursor returns
    // nullptr only when that stack is empty), and the busy guard. A failing path that skips any
    // restore step trips one of these four.
    EXPECT_TRUE(Child<QProgressBar>(&frame, "ProgressBar")->isHidden());
    EXPECT_TRUE(Child<QLabel>(&frame, "Label_UploadTip")->text().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(BusyGuard::Active());
}

// The frame without a station: its link is never started.
class FrameTest : public FrameFixture {
protected:
    // The base set-up runs before MakeFrame so the frame is built on a ready fixture; gtest leaves
    // calling the base to the override.
    void SetUp() override {
        FrameFixture::SetUp();
        MakeFrame();
    }
};

TEST(VoltageText, FormatsLikeFivePointTwoAndUnknownWhenNotPositive) {
    WindowTestApp();
    // The expected strings are written with '.', and each one is rewritten with the system
    // locale's decimal point. The test therefore passes under a locale that uses a comma.
    const QChar point = QLocale::system().decimalPoint().at(0);
    const struct {
        double volts;
        QString shown;
    } cases[] = {
        {12.5, QStringLiteral("12.50")},   {4.4, QStringLiteral(" 4.40")},
        {13.654, QStringLiteral("13.65")}, {0.0, QStringLiteral("Unknown")},
        {-1.0, QStringLiteral("Unknown")}, {11.525, QStringLiteral("11.53")},
        {25.775, QStringLiteral("25.78")},  // exact halves
    };
    // The cases pin three rules: two decimals, padding to five characters (4.4 becomes " 4.40"),
    // and "Unknown" for zero and negative values. Neither 11.525 nor 25.775 is exact in binary,
    // since 0.525 is 21/40. Expecting 11.53 and 25.78 requires halves to round up as written in
    // decimal.
    for (const auto& c : cases) {
        QString expected = c.shown;
        expected.replace(QLatin1Char('.'), point);
        // Streaming the volts labels a failure with the case that produced it.
        EXPECT_EQ(InfoPage::VoltageText(c.volts), expected) << c.volts;
    }
}

TEST_F(FrameTest, CreationShowsUnknownDefaultsAndNoChange) {
    EXPECT_EQ(frame->objectName(), QStringLiteral("DefDeviceWorkFrame"));
    // The frame opens on the first page, which the page table makes the Information page.
    EXPECT_EQ(frame->Pager()->currentIndex(), 0);
    EXPECT_EQ(frame->Pager()->tabText(2), QStringLiteral("NameList"));
    // One page for each row of the page table, in its order, with the row's name and caption.
    ASSERT_EQ(frame->Pager()->count(), static_cast<int>(kWorkspacePages.size()));
    // Walking the page table keeps the frame and kWorkspacePages in step: adding a row without a
    // page, or reordering one side, fails here.
    for (int i = 0; i < frame->Pager()->count(); ++i) {
        const WorkspacePage& row = kWorkspacePages[static_cast<std::size_t>(i)];
        EXPECT_EQ(frame->Page(i)->objectName(), QString::fromLatin1(row.objectName)) << i;
        EXPECT_EQ(frame->Pager()->tabText(i), Lang(row.captionKey)) << i;
    }
    // Before any record is shown, the information labels read "Unknown" and the editors hold the
    // defaults that Btn_ResetParams also restores (30 s monitor time).
    EXPECT_EQ(Child<QLabel>(&*frame, "Label_Model")->text(), QStringLiteral("Unknown"));
    EXPECT_EQ(Child<QLabel>(&*frame, "Label_AccessCardNumber")->text(), QStringLiteral("Unknown"));
    EXPECT_EQ(Child<QSpinBox>(&*frame, "Edit_MonTime")->value(), 30);
    EXPECT_EQ(Child<QSpinBox>(&*frame, "Edit_TalkTime")->value(), 90);
    EXPECT_EQ(Child<QComboBox>(&*frame, "CB_MonSpeak")->currentText(), QStringLiteral("Enabled"));
    EXPECT_EQ(Child<QComboBox>(&*frame, "CB_RingNum")->currentText(), QStringLiteral("Ring Once"));
    EXPECT_TRUE(Child<QProgressBar>(&*frame, "ProgressBar")->isHidden());
    // A fresh frame counts as unchanged, so closing it right away asks no save question.
    EXPECT_FALSE(frame->DataChanged());
    EXPECT_TRUE(frame->Device().Model().isEmpty());
}

TEST_F(FrameTest, DeviceInfoMapsCustomLabelsAndAccessSupport) {
    const QString iniPath = dir.filePath("CusLabel.ini");
    {
        QFile ini(iniPath);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The file uses CRLF lines of key=value. The key "kv450-v2" is lower case while the model
        // is "KV450-V2", so the lookup ignores case. Only the first '=' splits, so the value keeps
        // "=final". A line without '=' must not break loading.
        ini.write("kv450-v2=Door Station 450\r\nV2.05=Release 2.05=final\r\nno equals sign\r\n");
    }
    DeviceRecord& device = frame->Device();
    device.SetModel("KV450-V2");
    device.SetHDVersion("HW-1");
    device.SetSoftVersion("V2.05");
    device.SetSerial("1217123456");
    device.SetWorkVoltage(12.5);
    device.SetStandbyVoltage(0);
    device.SetCardCount(7);

    // Without access support, the card count shows "0" even though the record holds 7. The count
    // appears only when the station supports access control.
    device.SetHaveAccess(false);
    frame->ShowRecord(kRecordInfo);
    EXPECT_EQ(Child<QLabel>(&*frame, "Label_Model")->text(), QStringLiteral("KV450-V2"));
    EXPECT_EQ(Child<QLabel>(&*frame, "Label_AccessControl")->text(), QStringLiteral("Not Support"));
    EXPECT_EQ(Child<QLabel>(&*frame, "Label_AccessCardNumber")->text(), QStringLiteral("0"));
    // A standby voltage of 0 goes through the same rule as VoltageText and reads "Unknown".
    EXPECT_EQ(Child<QLabel>(&*frame, "Label_StandbyVoltage")->text(), QStringLiteral("Unknown"));

    // Labels are loaded before the second ShowRecord. Mapping happens at display time, so a record
    // already on screen changes only when it is shown again.
    frame->LoadCusLabels(iniPath);
    device.SetHaveAccess(true);
    frame->ShowRecord(kRecordInfo);
    EXPECT_EQ(Child<QLabel>(&*frame, "Label_Model")->text(), QStringLiteral("Door Station 450"));
    // The hardware version has no entry in the file and is shown as stored.
    EXPECT_EQ(Child<QLabel>(&*frame, "Label_HDVer")->text(), QStringLiteral("HW-1"));
    EXPECT_EQ(Child<QLabel>(&*frame, "Label_SoftVer")->text(),
              QStringLiteral("Release 2.05=final"));
    EXPECT_EQ(Child<QLabel>(&*frame, "Label_Serial")->text(), QStringLiteral("1217123456"));
    EXPECT_EQ(Child<QLabel>(&*frame, "Label_AccessControl")->text(), QStringLiteral("Support"));
    EXPECT_EQ(Child<QLabel>(&*frame, "Label_AccessCardNumber")->text(), QStringLiteral("7"));

    frame->SetLinkState(false);  // the link went: the labels say "Unknown"
    for (QLabel* label :
         {Child<QLabel>(&*frame, "Label_Model"), Child<QLabel>(&*frame, "Label_Serial"),
          Child<QLabel>(&*frame, "Label_WorkVoltage"),
          Child<QLabel>(&*frame, "Label_AccessControl")})
        EXPECT_EQ(label->text(), QStringLiteral("Unknown"));
    EXPECT_EQ(device.Model(), QStringLiteral("KV450-V2"));
}

TEST_F(FrameTest, ParametersShowStoreAndRestore) {
    QWidget& page = *frame->Page(PageIndexOf("Page_Param"));
    DeviceRecord& device = frame->Device();
    device.Params().monTime = 120;
    // CB_MonUnlock's index equals the stored value, so 3 selects the fourth entry. CB_RingNum is
    // one-based: ringNum 4 selects index 3, "Cycle Ring".
    device.Params().monUnlock = 3;
    device.Params().ringNum = 4;
    frame->ShowRecord(kRecordParams | kRecordTags);
    EXPECT_EQ(Child<QSpinBox>(&page, "Edit_MonTime")->value(), 120);
    EXPECT_EQ(Child<QComboBox>(&page, "CB_MonUnlock")->currentText(),
              QStringLiteral("Enable and close in 5s"));
    EXPECT_EQ(Child<QComboBox>(&page, "CB_RingNum")->currentText(), QStringLiteral("Cycle Ring"));

    Child<QComboBox>(&page, "CB_RingNum")->setCurrentIndex(0);
    Child<QSpinBox>(&page, "Edit_UnlockTime")->setValue(99);
    // Editing a control marks the workspace changed at once, before anything is stored.
    EXPECT_TRUE(frame->DataChanged());
    frame->StoreToDevice();
    EXPECT_EQ(device.Params().ringNum, 1);
    EXPECT_EQ(device.Params().unlockTime, 99);

    // Resetting restores only the editors: monitor 30, camera switch 40, unlock 5 and the first
    // relay. The record keeps 120 until the next StoreToDevice.
    Child<QPushButton>(&page, "Btn_ResetParams")->click();
    EXPECT_EQ(Child<QSpinBox>(&page, "Edit_MonTime")->value(), 30);
    EXPECT_EQ(Child<QSpinBox>(&page, "Edit_CameraSwitchTime")->value(), 40);
    EXPECT_EQ(Child<QSpinBox>(&page, "Edit_UnlockTime")->value(), 5);
    EXPECT_EQ(Child<QComboBox>(&page, "CB_UnlockRelay")->currentIndex(), 0);
    EXPECT_EQ(device.Params().monTime, 120) << "Restore To Default leaves the record alone";

    // A ring number outside the list shows no selection and is kept on store.
    device.Params().ringNum = 0;
    frame->ShowRecord(kRecordParams | kRecordTags);
    // ringNum 0 has no entry (1 maps to index 0), so the box shows no selection.
    EXPECT_EQ(Child<QComboBox>(&page, "CB_RingNum")->currentIndex(), -1);
    frame->StoreToDevice();
    // Storing with no selection leaves the record's 0 as it was.
    EXPECT_EQ(device.Params().ringNum, 0);
}

TEST_F(FrameTest, DownloadsWithoutLinkSendNothingButStoreParameters) {
    // Without a station the buttons are not offered, and say why.
    for (const char* name : {"Btn_ParameterDownload", "Btn_DownloadTags", "Btn_Upload"}) {
        auto* button = Child<QPushButton>(&*frame, name);
        EXPECT_FALSE(button->isEnabled()) << name;
        // The tooltip gives the reason a disabled button is not offered.
        EXPECT_TRUE(button->toolTip().contains("Please connect device")) << name;
    }
    // Reached all the same (a link lost between the click and the handler): nothing is sent,
    // and each says why.
    Child<QSpinBox>(&*frame, "Edit_WaitTime")->setValue(222);
    Child<QComboBox>(&*frame, "CB_RingNum")->setCurrentIndex(3);
    static_cast<ParamPage*>(frame->Page(PageIndexOf("Page_Param")))->onParameterDownloadClicked();
    EXPECT_EQ(frame->Device().Params().waitTime, 222);
    EXPECT_EQ(frame->Device().Params().ringNum, 4);

    Child<QLineEdit>(&*frame, "Edit_ProjectName")->setText("Tower");
    static_cast<InfoPage*>(frame->Page(PageIndexOf("Page_Info")))->onDownloadTagsClicked();
    // All three handlers are called directly, bypassing the disabled buttons.
    frame->onUploadClicked();
    EXPECT_EQ(link.Exchanges(), 0);
    // Each handler reports once with the same online error. A History size of 3 means none of them
    // asked or showed anything else.
    EXPECT_EQ(prompter.Texts(Kind::Error), QStringList(3, Lang("APP_DeviceOnlineError")));
    EXPECT_EQ(prompter.History().size(), 3u);
    ExpectCleanedUp(*frame);
}

TEST_F(FrameTest, ClearTagsEmptiesEditorsAndRecordAtOnce) {
    frame->Device().SetProjectName("P");
    frame->Device().SetDeviceName("D");
    frame->ShowRecord(kRecordParams | kRecordTags);
    Child<QPushButton>(&*frame, "Btn_ClearTags")->click();
    EXPECT_TRUE(Child<QLineEdit>(&*frame, "Edit_ProjectName")->text().isEmpty());
    // Both the editors and the record are emptied without a StoreToDevice call.
    EXPECT_TRUE(frame->Device().ProjectName().isEmpty());
    EXPECT_TRUE(frame->Device().DeviceName().isEmpty());
    // Tag editors accept at most 20 characters.
    EXPECT_EQ(Child<QLineEdit>(&*frame, "Edit_ProjectName")->maxLength(), 20);
}

TEST_F(FrameTest, UploadButtonFollowsThePage) {
    const bool shown[] = {true, true, true, false, false, false};
    // The pages are visited out of order so each result reflects the page now shown, not the one
    // before. Pages 0 to 2 show the upload button; 3 to 5 hide it.
    for (int i : {3, 0, 4, 1, 5, 2}) {
        frame->Pager()->setCurrentIndex(i);
        EXPECT_EQ(!Child<QPushButton>(&*frame, "Btn_Upload")->isHidden(), shown[i]) << "page " << i;
    }
}

// A page that may refuse to be left (the Trace page while a trace fails to
// stop) and counts how often it is entered.
class StickyPage : public WorkPageBase {
public:
    StickyPage(PageContext& context, QWidget* parent) : WorkPageBase(context, parent) {}
    // Every leave request is counted, so the test can show the frame asked exactly once before
    // keeping the page.
    bool CanLeave() override {
        ++leaveAsked;
        return leavable;
    }
    // Counts entries only, so a refused leave that keeps the page current can be told apart from
    // entering it again.
    void Entered() override { ++entered; }
    bool ShowsUploadButton() const override { return false; }
    bool leavable = false;
    int leaveAsked = 0;
    int entered = 0;
};

// A page that writes down what the frame told it.
class RecordingPage : public WorkPageBase {
public:
    RecordingPage(PageContext& context, QWidget* parent) : WorkPageBase(context, parent) {}
    void ApplyLanguage() override { heard << QStringLiteral("language"); }
    // parts is logged as its number so the expected list can compare the exact combination of
    // record flags.
    void RecordChanged(RecordParts parts) override {
        heard << QStringLiteral("record %1").arg(parts);
    }
    void StoreToRecord() override { heard << QStringLiteral("store"); }
    void LinkChanged(bool linked) override {
        heard << (linked ? QStringLiteral("linked") : QStringLiteral("unlinked"));
    }
    void QuerySave() override { heard << QStringLiteral("query save"); }
    void Closing() override { heard << QStringLiteral("closing"); }
    QStringList heard;
};

TEST_F(FrameTest, EveryHostedPageHearsWhatTheFrameTells) {
    std::vector<RecordingPage*> pages;
    for (auto slot :
         {PageIndexOf("Page_Access"), PageIndexOf("Page_Debug"), PageIndexOf("Page_Trace")}) {
        // The page is made without a parent; SetPage hosts it in the frame.
        pages.push_back(new RecordingPage(*frame, nullptr));
        frame->SetPage(slot, pages.back());
    }
    // Whatever a page hears while being installed is dropped, so only the calls below are
    // compared.
    for (RecordingPage* page : pages)
        page->heard.clear();

    frame->ApplyLanguage();
    // NewDevice tells each page the record changed in its parameters, tags and name list together.
    frame->NewDevice();
    frame->SetLinkState(true);
    // Repeating the current link state sends nothing, so "linked" appears once in the expected
    // list.
    frame->SetLinkState(true);  // no change: nothing to tell
    frame->SetLinkState(false);
    frame->StoreToDevice();
    // QueryPagesSave runs as a command, and RunCommand reports that it finished rather than being
    // abandoned.
    EXPECT_TRUE(RunCommand([&] { frame->QueryPagesSave(); }));
    frame->Closing();

    const QStringList expected = {
        QStringLiteral("language"),
        QStringLiteral("record %1").arg(kRecordParams | kRecordTags | kRecordNameList),
        QStringLiteral("linked"),
        QStringLiteral("unlinked"),
        QStringLiteral("store"),
        QStringLiteral("query save"),
        QStringLiteral("closing")};
    // All three slots get the same sequence, so no hosted page is skipped or told something twice.
    for (RecordingPage* page : pages)
        EXPECT_EQ(page->heard, expected) << page->objectName().toStdString();
}

TEST_F(FrameTest, HostedPageCanKeepItselfInFront) {
    auto* trace = new StickyPage(*frame, nullptr);
    frame->SetPage(PageIndexOf("Page_Trace"), trace);
    // SetPage keeps the slot's tab caption and gives the new page the slot's object name, so
    // lookups by name still find it.
    EXPECT_EQ(frame->Page(PageIndexOf("Page_Trace")), trace);
    EXPECT_EQ(frame->Pager()->tabText(PageIndexOf("Page_Trace")), QStringLiteral("Trace"));
    EXPECT_EQ(trace->objectName(), QStringLiteral("Page_Trace"));

    frame->Pager()->setCurrentIndex(PageIndexOf("Page_Trace"));
    EXPECT_EQ(trace->entered, 1);
    EXPECT_TRUE(Child<QPushButton>(&*frame, "Btn_Upload")->isHidden());
    // The trace page refuses, so the pager goes back to the trace page and the upload button stays
    // hidden, following the page that stays shown.
    frame->Pager()->setCurrentIndex(PageIndexOf("Page_Info"));
    EXPECT_EQ(trace->leaveAsked, 1);
    EXPECT_EQ(frame->Pager()->currentIndex(), PageIndexOf("Page_Trace"));
    EXPECT_TRUE(Child<QPushButton>(&*frame, "Btn_Upload")->isHidden());

    // Once leaving is allowed, the Information page becomes current and brings the upload button
    // back.
    trace->leavable = true;
    frame->Pager()->setCurrentIndex(PageIndexOf("Page_Info"));
    EXPECT_EQ(frame->Pager()->currentIndex(), PageIndexOf("Page_Info"));
    EXPECT_FALSE(Child<QPushButton>(&*frame, "Btn_Upload")->isHidden());
    // Still 1: returning to the trace page after the refused leave did not count as entering it.
    EXPECT_EQ(trace->entered, 1);
}

TEST_F(FrameTest, SaveAsCancelledAbandonsAndSavedFileKeepsTypedTags) {
    Child<QLineEdit>(&*frame, "Edit_ProjectName")->setText("Typed project");
    Child<QSpinBox>(&*frame, "Edit_TalkTime")->setValue(77);
    ASSERT_TRUE(frame->DataChanged());

    // Cancelled: the command is abandoned, nothing changes.
    QString title;
    // The title is captured from the signal so each later step can check what the window heading
    // would show.
    QObject::connect(frame.get(), &WorkspaceFrame::TitleChanged,
                     [&](const QString& t) { title = t; });
    // With no planned file, the save dialog returns nothing. The command is abandoned (false) and
    // the changes stay pending.
    EXPECT_FALSE(RunCommand([&] { frame->Save(); }));
    EXPECT_TRUE(frame->DataChanged());
    EXPECT_EQ(prompter.Texts(Kind::SaveFile), QStringList{"Save"});

    const QString path = dir.filePath("site.ddx");
    prompter.PlanSaveFile(path);
    EXPECT_TRUE(RunCommand([&] { frame->Save(); }));
    EXPECT_FALSE(frame->DataChanged());
    EXPECT_EQ(title, QStringLiteral("KV450-Config - ") + path);
    EXPECT_EQ(frame->Device().DeviceFile(), path);

    // NewDevice clears the file name, editors and changed state, so the title falls back to
    // "UnNamed".
    frame->NewDevice();
    EXPECT_EQ(title, QStringLiteral("KV450-Config - UnNamed"));
    EXPECT_TRUE(Child<QLineEdit>(&*frame, "Edit_ProjectName")->text().isEmpty());
    EXPECT_FALSE(frame->DataChanged());

    prompter.PlanOpenFile(path);
    EXPECT_TRUE(RunCommand([&] { frame->LoadFromFile(); }));
    EXPECT_EQ(Child<QLineEdit>(&*frame, "Edit_ProjectName")->text(),
              QStringLiteral("Typed project"));
    EXPECT_EQ(Child<QSpinBox>(&*frame, "Edit_TalkTime")->value(), 77);
    // A freshly loaded file counts as unchanged.
    EXPECT_FALSE(frame->DataChanged());
}

TEST_F(FrameTest, FileThatFailsToLoadLeavesTheWorkspace) {
    const QString bad = dir.filePath("bad.ddx");
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<not a device file");
    }
    Child<QSpinBox>(&*frame, "Edit_MonTime")->setValue(55);
    frame->StoreToDevice();
    frame->Device().SetDeviceFile(QStringLiteral("/somewhere/kept.ddx"));
    prompter.PlanOpenFile(bad);
    // A file that cannot be read abandons the command, shows one error, and keeps the record, its
    // file name and the pending change.
    EXPECT_FALSE(RunCommand([&] { frame->LoadFromFile(); }));
    EXPECT_EQ(prompter.Count(Kind::Error), 1);
    EXPECT_EQ(frame->Device().Params().monTime, 55);
    EXPECT_EQ(frame->Device().DeviceFile(), QStringLiteral("/somewhere/kept.ddx"));
    EXPECT_TRUE(frame->DataChanged());

    // A cancelled open dialog does nothing at all.
    prompter.Clear();
    EXPECT_TRUE(RunCommand([&] { frame->LoadFromFile(); }));
    EXPECT_EQ(prompter.Count(Kind::Error), 0);
}

// Against the simulated door station.
class FrameStationTest : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        // These cases run on a frame whose link is started against the simulated station.
        MakeLinkedFrame();
    }
};

TEST_F(FrameStationTest, DownloadParameterAndTagsReachTheStation) {
    QWidget& page = *frame->Page(PageIndexOf("Page_Param"));
    Child<QSpinBox>(&page, "Edit_MonTime")->setValue(45);
    Child<QSpinBox>(&page, "Edit_CameraSwitchTime")->setValue(600);
    Child<QSpinBox>(&page, "Edit_WaitTime")->setValue(10);
    Child<QSpinBox>(&page, "Edit_TalkTime")->setValue(120);
    Child<QSpinBox>(&page, "Edit_UnlockTime")->setValue(9);
    Child<QComboBox>(&page, "CB_MonSpeak")->setCurrentIndex(0);
    Child<QComboBox>(&page, "CB_MonUnlock")->setCurrentIndex(2);
    Child<QComboBox>(&page, "CB_UnlockRelay")->setCurrentIndex(1);
    // Index 3 reaches the station as ringNum 4, while monUnlock index 2 arrives as 2; the two
    // boxes map values differently.
    Child<QComboBox>(&page, "CB_RingNum")->setCurrentIndex(3);
    Child<QPushButton>(&page, "Btn_ParameterDownload")->click();
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{"Download success!"});
    const StationParams params = link.Station().State().params;
    EXPECT_EQ(params.monTime, 45);
    EXPECT_EQ(params.cameraSwitchTime, 600);
    EXPECT_EQ(params.waitTime, 10);
    EXPECT_EQ(params.talkTime, 120);
    EXPECT_EQ(params.unlockTime, 9);
    EXPECT_EQ(params.monSpeak, 0);
    EXPECT_EQ(params.monUnlock, 2);
    EXPECT_EQ(params.unlockRelay, 1);
    EXPECT_EQ(params.ringNum, 4);

    Child<QLineEdit>(&*frame, "Edit_ProjectName")->setText("Harbour View");
    Child<QLineEdit>(&*frame, "Edit_DeviceName")->setText("Block B");
    Child<QPushButton>(&*frame, "Btn_DownloadTags")->click();
    // The tag download shows a second info box, and the record takes the sent names.
    EXPECT_EQ(prompter.Count(Kind::Info), 2);
    EXPECT_EQ(link.Station().State().projectName, QByteArray("Harbour View"));
    EXPECT_EQ(link.Station().State().deviceName, QByteArray("Block B"));
    EXPECT_EQ(frame->Device().ProjectName(), QStringLiteral("Harbour View"));
    ExpectCleanedUp(*frame);
}

TEST_F(FrameStationTest, FailedDownloadShowsItsMessageOnceAndCleansUp) {
    // With acknowledgements refused, the download fails. It must show exactly one message and no
    // success box.
    link.Station().UpdateFaults([](SimFaults& f) { f.refuseAck = true; });
    Child<QPushButton>(&*frame, "Btn_ParameterDownload")->click();
    EXPECT_EQ(prompter.Texts(Kind::Error), QStringList{"Download failed,Please try again!"});
    EXPECT_EQ(prompter.Count(Kind::Info), 0);
    ExpectCleanedUp(*frame);
    // The window stays usable: the next attempt runs again.
    link.Station().ClearFaults();
    // After the fault is cleared, the same button works again, so the failure left no busy state
    // behind.
    Child<QPushButton>(&*frame, "Btn_ParameterDownload")->click();
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{"Download success!"});
}

TEST_F(FrameStationTest, ParameterOutsideTheListIsNotSentToTheStation) {
    // A device file with a ring number the list does not have: the box shows no selection.
    frame->Device().Params().ringNum = 0;
    frame->ShowRecord(kRecordParams | kRecordTags);
    const StationParams before = link.Station().State().params;
    Child<QPushButton>(&*frame, "Btn_ParameterDownload")->click();
    const QStringList errors = prompter.Texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    // A fault of the data, said as such: which parameter, which values it may take.
    EXPECT_FALSE(errors.front().contains("Please try again")) << errors.front().toStdString();
    // The message names the parameter, its bad value 0 and the allowed choices, unlike the retry
    // text of a link failure.
    EXPECT_TRUE(errors.front().contains("Ring Numbers: 0 (1 Ring Once, 2 Ring Twice"))
        << errors.front().toStdString();
    EXPECT_EQ(prompter.Count(Kind::Info), 0);
    EXPECT_EQ(link.Station().State().params, before);
    ExpectCleanedUp(*frame);
}

TEST_F(FrameStationTest, NewDeviceAsksForAnotherSerialAndReadsAccessOnNo) {
    // Empty record: any serial counts as new. No: only the access information.
    RunCommand([&] { frame->CheckNewDevice(); });
    EXPECT_EQ(prompter.Texts(Kind::YesNo),
              QStringList{"Find a new device,read all info of this device or not?"});
    EXPECT_EQ(frame->Device().Serial(), QString::fromLatin1(link.Station().State().serial));
    EXPECT_EQ(Child<QLabel>(&*frame, "Label_Serial")->text(), frame->Device().Serial());
    EXPECT_EQ(frame->Device().HaveAccess(), link.Station().State().haveAccess);
    EXPECT_EQ(frame->Device().CardCount(), link.Station().State().CardCount());
    EXPECT_FALSE(frame->DataChanged());
    ExpectCleanedUp(*frame);

    // Same serial: no question.
    prompter.Clear();
    // The record now holds the station's serial, so the check finds nothing new and shows nothing
    // at all.
    RunCommand([&] { frame->CheckNewDevice(); });
    EXPECT_EQ(prompter.Count(Kind::YesNo), 0);
    EXPECT_TRUE(prompter.History().empty());
}

TEST_F(FrameStationTest, NewDeviceYesRunsTheFullUpload) {
    // Answering Yes runs the full upload, filling the editors and the name list from the station.
    prompter.PlanYesNo(true);
    RunCommand([&] { frame->CheckNewDevice(); });
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{"Upload success!"});
    const DeviceState state = link.Station().State();
    EXPECT_EQ(Child<QLineEdit>(&*frame, "Edit_ProjectName")->text(), SimText(state.projectName));
    EXPECT_EQ(Child<QSpinBox>(&*frame, "Edit_TalkTime")->value(), state.params.talkTime);
    EXPECT_EQ(frame->Device().NameListModel(), QString::fromLatin1(state.panelString));
    // Uploaded data is not yet in any file, so the workspace counts as changed.
    EXPECT_TRUE(frame->DataChanged()) << "an upload leaves the workspace changed";
    // The panels the NameList page shows are the ones the buttons were assigned for.
    EXPECT_EQ(frame->SavePanelStr(),
              GetPanelString(Child<QComboBox>(&*frame, "CB_MType")->currentText(),
                             Child<QComboBox>(&*frame, "CB_E1Type")->currentText(),
                             Child<QComboBox>(&*frame, "CB_E2Type")->currentText()));
    ExpectCleanedUp(*frame);
}

TEST_F(FrameStationTest, FailedNewDeviceReadShowsUploadFail) {
    // With no reply, the serial cannot be read. The failure is reported before any new-device
    // question is asked.
    link.Station().UpdateFaults([](SimFaults& f) { f.noReply = true; });
    RunCommand([&] { frame->CheckNewDevice(); });
    EXPECT_EQ(prompter.Texts(Kind::Error), QStringList{"Upload failed,Please try again!"});
    EXPECT_EQ(prompter.Count(Kind::YesNo), 0);
    ExpectCleanedUp(*frame);
}

}  // namespace
