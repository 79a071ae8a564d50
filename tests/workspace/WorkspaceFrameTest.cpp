// The workspace frame with its Information and Parameter pages: what they
// show, what they store and what reaches the door station.

#include "DefDeviceWorkFrame.h"
#include "Device.h"
#include "InfoPage.h"
#include "LanguageTexts.h"
#include "NameListPage.h"
#include "ParamPage.h"
#include "WindowTestSupport.h"
#include "WorkPageBase.h"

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
#include <QTemporaryDir>

namespace {

using Kind = ScriptedPrompter::Kind;

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override { WindowTestApp(); }

    std::unique_ptr<TDefDeviceWorkFrame> MakeFrame(LinkAccess& link) {
        return std::unique_ptr<TDefDeviceWorkFrame>(
            CreateFrame<TDefDeviceWorkFrame>(nullptr, link));
    }

    // The operation left nothing behind.
    static void ExpectCleanedUp(const TDefDeviceWorkFrame& frame) {
        EXPECT_TRUE(frame.ProgressBar->isHidden());
        EXPECT_TRUE(frame.Label_UploadTip->text().isEmpty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(BusyGuard::Active());
    }

    ScriptedPrompter prompter;
    ScopedPrompter scopedPrompter{prompter};
    ScopedFormHook forms;
};

TEST(VoltageText, FormatsLikeFivePointTwoAndUnknownWhenNotPositive) {
    WindowTestApp();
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
    for (const auto& c : cases) {
        QString expected = c.shown;
        expected.replace(QLatin1Char('.'), point);
        EXPECT_EQ(InfoPage::VoltageText(c.volts), expected) << c.volts;
    }
}

TEST_F(FrameTest, CreationShowsUnknownDefaultsAndNoChange) {
    NoLink link;
    auto frame = MakeFrame(link);
    EXPECT_EQ(frame->objectName(), QStringLiteral("DefDeviceWorkFrame"));
    EXPECT_EQ(frame->WorkPage->count(), 6);
    EXPECT_EQ(frame->WorkPage->currentIndex(), 0);
    EXPECT_EQ(frame->WorkPage->tabText(2), QStringLiteral("NameList"));
    EXPECT_EQ(frame->Page_Info->Label_Model->text(), QStringLiteral("Unknown"));
    EXPECT_EQ(frame->Page_Info->Label_AccessCardNumber->text(), QStringLiteral("Unknown"));
    EXPECT_EQ(frame->Page_Param->Edit_MonTime->value(), 30);
    EXPECT_EQ(frame->Page_Param->Edit_TalkTime->value(), 90);
    EXPECT_EQ(frame->Page_Param->CB_MonSpeak->currentText(), QStringLiteral("Enabled"));
    EXPECT_EQ(frame->Page_Param->CB_RingNum->currentText(), QStringLiteral("Ring Once"));
    EXPECT_TRUE(frame->ProgressBar->isHidden());
    EXPECT_FALSE(frame->FDataChanged);
    EXPECT_TRUE(frame->Device().Model().isEmpty());
}

TEST_F(FrameTest, DeviceInfoMapsCustomLabelsAndAccessSupport) {
    NoLink link;
    auto frame = MakeFrame(link);
    QTemporaryDir dir;
    const QString iniPath = dir.filePath("CusLabel.ini");
    {
        QFile ini(iniPath);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("kv450-v2=Door Station 450\r\nV2.05=Release 2.05=final\r\nno equals sign\r\n");
    }
    TDevice_KV450& device = frame->Device();
    device.SetModel("KV450-V2");
    device.SetHDVersion("HW-1");
    device.SetSoftVersion("V2.05");
    device.SetSerial("1217123456");
    device.SetWorkVoltage(12.5);
    device.SetStandbyVoltage(0);
    device.SetCardCount(7);

    device.SetHaveAccess(false);
    frame->ShowDeviceInfo();
    EXPECT_EQ(frame->Page_Info->Label_Model->text(), QStringLiteral("KV450-V2"));
    EXPECT_EQ(frame->Page_Info->Label_AccessControl->text(), QStringLiteral("Not Support"));
    EXPECT_EQ(frame->Page_Info->Label_AccessCardNumber->text(), QStringLiteral("0"));
    EXPECT_EQ(frame->Page_Info->Label_StandbyVoltage->text(), QStringLiteral("Unknown"));

    frame->LoadCusLabels(iniPath);
    device.SetHaveAccess(true);
    frame->ShowDeviceInfo();
    EXPECT_EQ(frame->Page_Info->Label_Model->text(), QStringLiteral("Door Station 450"));
    EXPECT_EQ(frame->Page_Info->Label_HDVer->text(), QStringLiteral("HW-1"));
    EXPECT_EQ(frame->Page_Info->Label_SoftVer->text(), QStringLiteral("Release 2.05=final"));
    EXPECT_EQ(frame->Page_Info->Label_Serial->text(), QStringLiteral("1217123456"));
    EXPECT_EQ(frame->Page_Info->Label_AccessControl->text(), QStringLiteral("Support"));
    EXPECT_EQ(frame->Page_Info->Label_AccessCardNumber->text(), QStringLiteral("7"));

    frame->ClearDevInfo();
    for (QLabel* label :
         {frame->Page_Info->Label_Model, frame->Page_Info->Label_Serial,
          frame->Page_Info->Label_WorkVoltage, frame->Page_Info->Label_AccessControl})
        EXPECT_EQ(label->text(), QStringLiteral("Unknown"));
    EXPECT_EQ(device.Model(), QStringLiteral("KV450-V2"));
}

TEST_F(FrameTest, ParametersShowStoreAndRestore) {
    NoLink link;
    auto frame = MakeFrame(link);
    ParamPage& page = *frame->Page_Param;
    TDevice_KV450& device = frame->Device();
    device.SetMonTime(120);
    device.SetMonUnLock(3);
    device.SetRingNum(4);
    frame->ShowParams();
    EXPECT_EQ(page.Edit_MonTime->value(), 120);
    EXPECT_EQ(page.CB_MonUnlock->currentText(), QStringLiteral("Enable and close in 5s"));
    EXPECT_EQ(page.CB_RingNum->currentText(), QStringLiteral("Cycle Ring"));

    page.CB_RingNum->setCurrentIndex(0);
    page.Edit_UnlockTime->setValue(99);
    EXPECT_TRUE(frame->FDataChanged);
    page.StoreParams();
    EXPECT_EQ(device.RingNum(), 1);
    EXPECT_EQ(device.UnLockTime(), 99);

    page.Btn_ResetParams->click();
    EXPECT_EQ(page.Edit_MonTime->value(), 30);
    EXPECT_EQ(page.Edit_CameraSwitchTime->value(), 40);
    EXPECT_EQ(page.Edit_UnlockTime->value(), 5);
    EXPECT_EQ(page.CB_UnlockRelay->currentIndex(), 0);
    EXPECT_EQ(device.MonTime(), 120) << "Restore To Default leaves the record alone";

    // A ring number outside the list shows no selection and is kept on store.
    device.SetRingNum(0);
    frame->ShowParams();
    EXPECT_EQ(page.CB_RingNum->currentIndex(), -1);
    page.StoreParams();
    EXPECT_EQ(device.RingNum(), 0);
}

TEST_F(FrameTest, DownloadsWithoutLinkSendNothingButStoreParameters) {
    NoLink link;
    auto frame = MakeFrame(link);
    frame->Page_Param->Edit_WaitTime->setValue(222);
    frame->Page_Param->CB_RingNum->setCurrentIndex(3);
    frame->Page_Param->Btn_ParameterDownload->click();
    EXPECT_EQ(frame->Device().WaitTime(), 222);
    EXPECT_EQ(frame->Device().RingNum(), 4);

    frame->Page_Info->Edit_ProjectName->setText("Tower");
    frame->Page_Info->Btn_DownloadTags->click();
    frame->Btn_Upload->click();
    EXPECT_EQ(link.exchanges, 0);
    EXPECT_TRUE(prompter.History().empty());
    ExpectCleanedUp(*frame);
}

TEST_F(FrameTest, ClearTagsEmptiesEditorsAndRecordAtOnce) {
    NoLink link;
    auto frame = MakeFrame(link);
    frame->Device().SetProjectName("P");
    frame->Device().SetDeviceName("D");
    frame->ShowParams();
    frame->Page_Info->Btn_ClearTags->click();
    EXPECT_TRUE(frame->Page_Info->Edit_ProjectName->text().isEmpty());
    EXPECT_TRUE(frame->Device().ProjectName().isEmpty());
    EXPECT_TRUE(frame->Device().DeviceName().isEmpty());
    EXPECT_EQ(frame->Page_Info->Edit_ProjectName->maxLength(), 20);
}

TEST_F(FrameTest, UploadButtonFollowsThePage) {
    NoLink link;
    auto frame = MakeFrame(link);
    const bool shown[] = {true, true, true, false, false, false};
    for (int i : {3, 0, 4, 1, 5, 2}) {
        frame->WorkPage->setCurrentIndex(i);
        EXPECT_EQ(!frame->Btn_Upload->isHidden(), shown[i]) << "page " << i;
    }
}

// A page that may refuse to be left (the Trace page while a trace fails to
// stop) and counts how often it is entered.
class StickyPage : public WorkPageBase {
public:
    StickyPage(PageContext& context, QWidget* parent) : WorkPageBase(context, parent) {}
    bool CanLeave() override {
        ++leaveAsked;
        return leavable;
    }
    void Entered() override { ++entered; }
    bool ShowsUploadButton() const override { return false; }
    bool leavable = false;
    int leaveAsked = 0;
    int entered = 0;
};

TEST_F(FrameTest, HostedPageCanKeepItselfInFront) {
    NoLink link;
    auto frame = MakeFrame(link);
    auto* trace = new StickyPage(*frame, nullptr);
    frame->SetPage(TDefDeviceWorkFrame::kPageTrace, trace);
    EXPECT_EQ(frame->Page(TDefDeviceWorkFrame::kPageTrace), trace);
    EXPECT_EQ(frame->WorkPage->tabText(TDefDeviceWorkFrame::kPageTrace), QStringLiteral("Trace"));

    frame->WorkPage->setCurrentIndex(TDefDeviceWorkFrame::kPageTrace);
    EXPECT_EQ(trace->entered, 1);
    EXPECT_TRUE(frame->Btn_Upload->isHidden());
    frame->WorkPage->setCurrentIndex(TDefDeviceWorkFrame::kPageInfo);
    EXPECT_EQ(trace->leaveAsked, 1);
    EXPECT_EQ(frame->WorkPage->currentIndex(), TDefDeviceWorkFrame::kPageTrace);
    EXPECT_TRUE(frame->Btn_Upload->isHidden());

    trace->leavable = true;
    frame->WorkPage->setCurrentIndex(TDefDeviceWorkFrame::kPageInfo);
    EXPECT_EQ(frame->WorkPage->currentIndex(), TDefDeviceWorkFrame::kPageInfo);
    EXPECT_FALSE(frame->Btn_Upload->isHidden());
    EXPECT_EQ(trace->entered, 1);
}

TEST_F(FrameTest, SaveAsCancelledAbandonsAndSavedFileKeepsTypedTags) {
    NoLink link;
    auto frame = MakeFrame(link);
    QTemporaryDir dir;
    frame->Page_Info->Edit_ProjectName->setText("Typed project");
    frame->Page_Param->Edit_TalkTime->setValue(77);
    ASSERT_TRUE(frame->FDataChanged);

    // Cancelled: the command is abandoned, nothing changes.
    QString title;
    QObject::connect(frame.get(), &TDefDeviceWorkFrame::TitleChanged,
                     [&](const QString& t) { title = t; });
    EXPECT_FALSE(RunCommand([&] { frame->Save(); }));
    EXPECT_TRUE(frame->FDataChanged);
    EXPECT_EQ(prompter.Texts(Kind::SaveFile), QStringList{"Save"});

    const QString path = dir.filePath("site.ddx");
    prompter.PlanSaveFile(path);
    EXPECT_TRUE(RunCommand([&] { frame->Save(); }));
    EXPECT_FALSE(frame->FDataChanged);
    EXPECT_EQ(title, QStringLiteral("KV450-Config - ") + path);
    EXPECT_EQ(frame->Device().DeviceFile(), path);

    frame->NewDevice();
    EXPECT_EQ(title, QStringLiteral("KV450-Config - UnNamed"));
    EXPECT_TRUE(frame->Page_Info->Edit_ProjectName->text().isEmpty());
    EXPECT_FALSE(frame->FDataChanged);

    prompter.PlanOpenFile(path);
    EXPECT_TRUE(RunCommand([&] { frame->LoadFromFile(); }));
    EXPECT_EQ(frame->Page_Info->Edit_ProjectName->text(), QStringLiteral("Typed project"));
    EXPECT_EQ(frame->Page_Param->Edit_TalkTime->value(), 77);
    EXPECT_FALSE(frame->FDataChanged);
}

TEST_F(FrameTest, FileThatFailsToLoadLeavesTheWorkspace) {
    NoLink link;
    auto frame = MakeFrame(link);
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.ddx");
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<not a device file");
    }
    frame->Page_Param->Edit_MonTime->setValue(55);
    frame->Page_Param->StoreParams();
    frame->Device().SetDeviceFile(QStringLiteral("/somewhere/kept.ddx"));
    prompter.PlanOpenFile(bad);
    EXPECT_FALSE(RunCommand([&] { frame->LoadFromFile(); }));
    EXPECT_EQ(prompter.Count(Kind::Error), 1);
    EXPECT_EQ(frame->Device().MonTime(), 55);
    EXPECT_EQ(frame->Device().DeviceFile(), QStringLiteral("/somewhere/kept.ddx"));
    EXPECT_TRUE(frame->FDataChanged);

    // A cancelled open dialog does nothing at all.
    prompter.Clear();
    EXPECT_TRUE(RunCommand([&] { frame->LoadFromFile(); }));
    EXPECT_EQ(prompter.Count(Kind::Error), 0);
}

// Against the simulated door station.
class FrameStationTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(link.Start());
        frame = MakeFrame(link);
    }
    void TearDown() override {
        frame.reset();
        link.owner.StopCommThread();
    }

    SimLink link;
    std::unique_ptr<TDefDeviceWorkFrame> frame;
};

TEST_F(FrameStationTest, DownloadParameterAndTagsReachTheStation) {
    ParamPage& page = *frame->Page_Param;
    page.Edit_MonTime->setValue(45);
    page.Edit_CameraSwitchTime->setValue(600);
    page.Edit_WaitTime->setValue(10);
    page.Edit_TalkTime->setValue(120);
    page.Edit_UnlockTime->setValue(9);
    page.CB_MonSpeak->setCurrentIndex(0);
    page.CB_MonUnlock->setCurrentIndex(2);
    page.CB_UnlockRelay->setCurrentIndex(1);
    page.CB_RingNum->setCurrentIndex(3);
    page.Btn_ParameterDownload->click();
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{"Download success!"});
    const SimParams params = link.station.State().params;
    EXPECT_EQ(params.MonTime, 45);
    EXPECT_EQ(params.CameraSwitchTime, 600);
    EXPECT_EQ(params.WaitTime, 10);
    EXPECT_EQ(params.TalkTime, 120);
    EXPECT_EQ(params.UnlockTime, 9);
    EXPECT_EQ(params.MonSpeak, 0);
    EXPECT_EQ(params.MonUnLock, 2);
    EXPECT_EQ(params.UnlockRelay, 1);
    EXPECT_EQ(params.RingNum, 4);

    frame->Page_Info->Edit_ProjectName->setText("Harbour View");
    frame->Page_Info->Edit_DeviceName->setText("Block B");
    frame->Page_Info->Btn_DownloadTags->click();
    EXPECT_EQ(prompter.Count(Kind::Info), 2);
    EXPECT_EQ(link.station.State().projectName, QByteArray("Harbour View"));
    EXPECT_EQ(link.station.State().deviceName, QByteArray("Block B"));
    EXPECT_EQ(frame->Device().ProjectName(), QStringLiteral("Harbour View"));
    ExpectCleanedUp(*frame);
}

TEST_F(FrameStationTest, FailedDownloadShowsItsMessageOnceAndCleansUp) {
    link.station.UpdateFaults([](SimFaults& f) { f.refuseAck = true; });
    frame->Page_Param->Btn_ParameterDownload->click();
    EXPECT_EQ(prompter.Texts(Kind::Error), QStringList{"Download failed,Please try again!"});
    EXPECT_EQ(prompter.Count(Kind::Info), 0);
    ExpectCleanedUp(*frame);
    // The window stays usable: the next attempt runs again.
    link.station.ClearFaults();
    frame->Page_Param->Btn_ParameterDownload->click();
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{"Download success!"});
}

TEST_F(FrameStationTest, ParameterOutsideTheListIsNotSentToTheStation) {
    // A device file with a ring number the list does not have: the box shows no selection.
    frame->Device().SetRingNum(0);
    frame->ShowParams();
    const SimParams before = link.station.State().params;
    frame->Page_Param->Btn_ParameterDownload->click();
    const QStringList errors = prompter.Texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().startsWith("Download failed,Please try again!"));
    EXPECT_EQ(prompter.Count(Kind::Info), 0);
    EXPECT_EQ(link.station.State().params, before);
    ExpectCleanedUp(*frame);
}

TEST_F(FrameStationTest, NewDeviceAsksForAnotherSerialAndReadsAccessOnNo) {
    // Empty record: any serial counts as new. No: only the access information.
    RunCommand([&] { frame->CheckNewDevice(); });
    EXPECT_EQ(prompter.Texts(Kind::YesNo),
              QStringList{"Find a new device,read all info of this device or not?"});
    EXPECT_EQ(frame->Device().Serial(), QString::fromLatin1(link.station.State().serial));
    EXPECT_EQ(frame->Page_Info->Label_Serial->text(), frame->Device().Serial());
    EXPECT_EQ(frame->Device().HaveAccess(), link.station.State().haveAccess);
    EXPECT_EQ(frame->Device().CardCount(), link.station.State().CardCount());
    EXPECT_FALSE(frame->FDataChanged);
    ExpectCleanedUp(*frame);

    // Same serial: no question.
    prompter.Clear();
    RunCommand([&] { frame->CheckNewDevice(); });
    EXPECT_EQ(prompter.Count(Kind::YesNo), 0);
    EXPECT_TRUE(prompter.History().empty());
}

TEST_F(FrameStationTest, NewDeviceYesRunsTheFullUpload) {
    prompter.PlanYesNo(true);
    RunCommand([&] { frame->CheckNewDevice(); });
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{"Upload success!"});
    const DeviceState state = link.station.State();
    EXPECT_EQ(frame->Page_Info->Edit_ProjectName->text(), SimText(state.projectName));
    EXPECT_EQ(frame->Page_Param->Edit_TalkTime->value(), state.params.TalkTime);
    EXPECT_EQ(frame->Device().NameListModel(), QString::fromLatin1(state.panelString));
    EXPECT_TRUE(frame->FDataChanged) << "an upload leaves the workspace changed";
    EXPECT_EQ(frame->SavePanelStr(), frame->Page_NameList->CurrentPanelStr());
    ExpectCleanedUp(*frame);
}

TEST_F(FrameStationTest, FailedNewDeviceReadShowsUploadFail) {
    link.station.UpdateFaults([](SimFaults& f) { f.noReply = true; });
    RunCommand([&] { frame->CheckNewDevice(); });
    EXPECT_EQ(prompter.Texts(Kind::Error), QStringList{"Upload failed,Please try again!"});
    EXPECT_EQ(prompter.Count(Kind::YesNo), 0);
    ExpectCleanedUp(*frame);
}

}  // namespace
