// The main window as a new user meets it: a way back from the save question, a status that is
// the status now (also while a box is open), the port and why it is not open, and a COM dialog
// that says which port wins.

#include "BusyGuard.h"
#include "ComSettingsDialog.h"
#include "WorkspaceFrame.h"
#include "WorkspacePages.h"
#include "DeviceRecord.h"
#include "InfoPage.h"
#include "LanguageTexts.h"
#include "MainWindowFixture.h"
#include "StatusPanel.h"
#include "StatusPictures.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using Kind = ScriptedPrompter::Kind;

class ShellFeedbackTest : public MainWindowFixture {};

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
    ASSERT_TRUE(MakeFormOnStation());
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

}  // namespace
