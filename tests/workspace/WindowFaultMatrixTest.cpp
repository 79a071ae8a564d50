// The fault matrix of the window: every bus operation of the workspace pages, driven through
// its button against the simulated door station showing a fault. The operation ends within
// its deadline with the page's failure (never its success), the page is usable afterwards (its
// button enabled, no busy state, no hourglass), and once the fault is gone (the line back, the
// station linked again) the same operation succeeds. The faults here are those that leave the
// window in different states: a fast failure (refused acknowledgement), a station that stops
// answering the poll (the link goes), the line pulled mid-exchange, a refused card result code.
// The two that take the link are told as a lost link by the long operations, which wait for it
// first (LinkLoss.h); a check then marks no monitor.
// The kv450ctl matrix (tests/cli) covers every fault of every operation. Last, a download cut
// off part-way: the error box says what the station holds.

#include "cards/CardDialogs.h"
#include "device/CardFile.h"
#include "diagnostics/DebugTableModel.h"
#include "ops/LinkLoss.h"
#include "support/FaultTable.h"
#include "support/FrameFixture.h"
#include "ui/BusyGuard.h"
#include "workspace/WorkspaceFrame.h"
#include "workspace/WorkspacePages.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

#include <vector>

namespace {

using Kind = ScriptedPrompter::Kind;

enum class Op {
    Upload,
    ParameterDownload,
    NameListDownload,
    CardBackup,
    CardRestore,
    AddCard,
    OnlineCheck,
    Diagnose,
    TraceStop
};

struct Row {
    Op op;
    const char* name;
    int page;
    const char* button;   // enabled again after a failure
    quint8 armAfter;      // 0: the faults start at once; else once this request was answered
    quint8 code;          // the first request the faults meet
    int timeOutMs;        // its time-out
    const char* failure;  // what the page shows (the start of it)
    std::vector<Fault> faults;
    int armAnswers = 1;  // answers to armAfter before the faults start
    // A long operation: what the page shows when the link is lost (no ready byte, the line
    // pulled); nullptr: the failure above.
    const char* lostFailure = nullptr;
};

const Fault kRefused = Fault::RefusedAck;
const Fault kNoReady = Fault::NoReadyByte;
const Fault kHangUp = Fault::HangUp;
const Fault kCardCode = Fault::RefusedCardCode;

bool TakesTheLink(Fault fault) {
    return fault == kNoReady || fault == kHangUp;
}

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {Op::Upload,
         "upload",
         PageIndexOf("Page_Info"),
         "Btn_Upload",
         0,
         0x31,
         2000,
         "Upload failed,Please try again!",
         {kRefused, kNoReady, kHangUp},
         1,
         "The connection to the door station was lost. Nothing was read."},
        {Op::ParameterDownload,
         "parameter download",
         PageIndexOf("Page_Param"),
         "Btn_ParameterDownload",
         0,
         0x30,
         2000,
         "Download failed,Please try again!",
         {kRefused, kNoReady, kHangUp},
         1,
         "The connection to the door station was lost."},
        // After the clearing of the name list: the message says what the station holds.
        {Op::NameListDownload,
         "name-list download",
         PageIndexOf("Page_NameList"),
         "Btn_DownloadNameList",
         0x35,
         0x33,
         5000,
         "Download failed,Please try again! Written: clearing of the name list.",
         {kRefused, kNoReady, kHangUp},
         1,
         "The connection to the door station was lost. Written: clearing of the name list."},
        // The card operations: after the access query (0xC0); the card read asks it again.
        {Op::CardBackup,
         "card backup",
         PageIndexOf("Page_Access"),
         "Btn_BackupAccess",
         0xC0,
         0xC1,
         10000,
         "Upload failed,Please try again!",
         {kRefused, kHangUp},
         2,
         "The connection to the door station was lost. (0 of 3 cards were read; the cards read "
         "were not used.)"},
        // The card read and the clearing have 10 s time-outs: the pulled line stands for the
        // silent station there.
        {Op::CardRestore,
         "card restore",
         PageIndexOf("Page_Access"),
         "Btn_RestoreAccess",
         0xC0,
         0xC2,
         10000,
         "Clear Access Data Failure,Please try again!",
         {kRefused, kHangUp, kCardCode},
         1,
         "The connection to the door station was lost.\n0 of 1 cards were written and confirmed."},
        // Add Card reads the station's cards (0xC0, 0xC1) after its access query, and OK asks
        // for the card count (0xC0) once more before the card goes.
        {Op::AddCard,
         "add card",
         PageIndexOf("Page_Access"),
         "Btn_AddAccess",
         0xC0,
         0xC7,
         2000,
         "Download failed,Please try again!",
         {kRefused, kNoReady, kHangUp, kCardCode},
         3},
        // A check goes on past a failed exchange; the row says Error, no box. The link lost:
        // the box, and no row.
        {Op::OnlineCheck,
         "online check",
         PageIndexOf("Page_Debug"),
         "Btn_OnlineCheck",
         0,
         0x95,
         3000,
         "Error",
         {kRefused, kNoReady, kHangUp},
         1,
         "The connection to the door station was lost. 0 of 1 user codes were checked; the "
         "others were not checked."},
        {Op::Diagnose,
         "diagnose",
         PageIndexOf("Page_Debug"),
         "Btn_Diagnose",
         0,
         0x97,
         3000,
         "Error",
         {kRefused, kNoReady, kHangUp},
         1,
         "The connection to the door station was lost. 0 of 1 user codes were checked; the "
         "others were not checked."},
        // The stop once the start went through; a failed stop keeps Stop Trace available.
        {Op::TraceStop,
         "trace stop",
         PageIndexOf("Page_Trace"),
         "Btn_StopTrace",
         0x90,
         0x92,
         500,
         "Stop trace failed,Please try again!",
         {kRefused, kNoReady, kHangUp}},
    };
    return rows;
}

// What an operation showed.
struct Outcome {
    bool succeeded = false;
    QString shown;  // the failure the page showed
    qint64 tookMs = 0;
};

class WindowFaultMatrix : public FrameFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        MakeLinkedFrame();
        CardList cards;
        cards.emplace_back("01", "03333333", "Owner");
        SaveCardFile(dir.filePath("restore.acd"), cards, "11111111", "22222222");
    }

    QWidget* PageOf(const Row& row) const { return frame->Page(row.page); }
    QPushButton* Button(const Row& row, const char* name) const {
        return Child<QPushButton>(
            row.op == Op::Upload ? static_cast<QWidget*>(frame.get()) : PageOf(row), name);
    }

    // What the operation needs before it: the name-list download needs a name list with
    // buttons (uploaded), the checks a range of one user code.
    void Prepare(const Row& row) {
        if (row.op == Op::NameListDownload) {
            Child<QPushButton>(frame.get(), "Btn_Upload")->click();
            ASSERT_EQ(prompter.Texts(Kind::Info), QStringList{"Upload success!"});
            ASSERT_TRUE(Button(row, row.button)->isEnabled());
        } else if (row.op == Op::OnlineCheck || row.op == Op::Diagnose) {
            Child<QSpinBox>(PageOf(row), "Edit_StartAddr")->setValue(1);
            Child<QSpinBox>(PageOf(row), "Edit_EndAddr")->setValue(1);
        }
        prompter.Clear();
    }

    void Arm(const Row& row, Fault fault) {
        const SimFaults faults = FaultFor(fault, row.code, row.timeOutMs);
        if (row.armAfter == 0)
            link.Station().SetFaults(faults);
        else
            link.Station().ArmFaults(row.armAfter, faults, row.armAnswers);
    }

    // The fault gone: no faults (armed ones included), the line back, the station linked.
    void Recover() {
        link.Station().ArmFaults(0, SimFaults{});
        link.Station().ClearFaults();
        if (!link.Station().LineUp()) {
            ASSERT_TRUE(link.Station().Reconnect());
        }
        QString reason;
        ASSERT_TRUE(link.WaitForLink(std::chrono::seconds(15), &reason)) << reason.toStdString();
        // What the main window's link monitor tells the frame when the station went and came.
        frame->SetLinkState(false);
        frame->SetLinkState(true);
    }

    // Runs the operation through its button once; `first` for the trace: start it first.
    Outcome RunOnce(const Row& row, bool first) {
        prompter.Clear();
        Outcome outcome;
        QElapsedTimer clock;
        switch (row.op) {
            case Op::Upload:
                // An upload leaves the workspace changed: the next one asks first (No: read
                // without saving).
                if (frame->DataChanged())
                    prompter.PlanYesNoCancel(YesNoCancel::No);
                break;
            case Op::CardBackup:
                prompter.PlanSaveFile(dir.filePath(QStringLiteral("backup%1.acd").arg(++files)));
                break;
            case Op::CardRestore:
                prompter.PlanOpenFile(dir.filePath("restore.acd"));
                SetFormExecHook([](BaseForm&) { return int(QDialog::Accepted); });  // the view
                prompter.PlanYesNo(true);  // the file's cards replace the station's
                break;
            case Op::AddCard: {
                int showings = 0;
                // A new card each time: one a failed add may have left on the station (its
                // reply lost) would be refused as already there.
                const QString cardNo = QStringLiteral("0444%1").arg(++files, 4, 10, QLatin1Char('0'));
                SetFormExecHook([&showings, cardNo](BaseForm& form) {
                    if (++showings > 1)
                        return int(QDialog::Rejected);
                    auto& input = dynamic_cast<CardInputDialog&>(form);
                    input.m_cardNoEdit->setText(cardNo);
                    input.m_userCodeCombo->setCurrentIndex(5);
                    input.m_okButton->click();  // a failure keeps the dialog open
                    return input.result();
                });
                clock.start();
                Button(row, row.button)->click();
                outcome.tookMs = clock.elapsed();
                SetFormExecHook([](BaseForm&) { return int(QDialog::Rejected); });
                return Judge(row, outcome);
            }
            case Op::TraceStop:
                if (first)
                    Child<QPushButton>(PageOf(row), "Btn_StartTrace")->click();
                break;
            default:
                break;
        }
        clock.start();
        Button(row, row.button)->click();
        outcome.tookMs = clock.elapsed();
        SetFormExecHook([](BaseForm&) { return int(QDialog::Rejected); });
        return Judge(row, outcome);
    }

    Outcome Judge(const Row& row, Outcome outcome) const {
        switch (row.op) {
            case Op::OnlineCheck:
            case Op::Diagnose: {
                auto* grid = Child<QTableView>(PageOf(row), "Grid_Debug");
                const QString state =
                    grid->model()->index(0, DebugTableModel::ColOnline).data().toString();
                outcome.succeeded = state == "Online" && prompter.History().empty();
                // The row's word, or the box of a check that stopped (and left no row).
                outcome.shown =
                    grid->model()->rowCount() > 0 ? state : prompter.Texts(Kind::Error).join('|');
                return outcome;
            }
            case Op::TraceStop:
                outcome.succeeded =
                    Child<QPushButton>(PageOf(row), "Btn_StartTrace")->isEnabled() &&
                    prompter.History().empty();
                outcome.shown = prompter.Texts(Kind::Info).join('|');
                return outcome;
            default:
                break;
        }
        static const char* const successes[] = {"Upload success!",
                                                "Download success!",
                                                "Download success!",
                                                "Backup access data completed",
                                                "Restore access data successed",
                                                "This card is added to device"};
        outcome.succeeded = prompter.Texts(Kind::Info).contains(successes[int(row.op)]) &&
                            prompter.Count(Kind::Error) == 0;
        outcome.shown = prompter.Texts(Kind::Error).join('|');
        return outcome;
    }

    int files = 0;
};

TEST_P(WindowFaultMatrix, FailsInTimeAndLeavesThePageUsable) {
    const Row& row = Rows()[size_t(GetParam())];
    frame->Pager()->setCurrentIndex(row.page);
    Prepare(row);
    for (const Fault fault : row.faults) {
        SCOPED_TRACE(FaultName(fault));
        const bool lost = TakesTheLink(fault) && row.lostFailure != nullptr;
        // The caller's limit of the exchange the fault meets, twice, and the rest of the
        // operation; a lost link is waited for on top.
        const qint64 deadline =
            5000 + 2 * (row.timeOutMs + 2000) + (lost ? qint64(kLinkReturnWait.count()) : 0);
        Arm(row, fault);
        const Outcome failed = RunOnce(row, true);
        EXPECT_FALSE(failed.succeeded) << "a failed exchange reported as success";
        EXPECT_TRUE(failed.shown.startsWith(lost ? row.lostFailure : row.failure))
            << failed.shown.toStdString();
        EXPECT_LE(failed.tookMs, deadline);
        // Usable: the button there to press again (a page that follows the link itself may say
        // there is no station while the line is down), nothing held.
        QPushButton* button = Button(row, row.button);
        const bool linked = link.DeviceLinked();
        EXPECT_TRUE(button->isEnabled() || (!linked && !button->toolTip().isEmpty()));
        EXPECT_FALSE(BusyGuard::Active());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        Recover();
        EXPECT_TRUE(button->isEnabled());
        const Outcome again = RunOnce(row, false);
        EXPECT_TRUE(again.succeeded) << again.shown.toStdString();
        if (row.op == Op::TraceStop) {  // back to idle: start it again for the next fault
            EXPECT_TRUE(Child<QPushButton>(PageOf(row), "Btn_StartTrace")->isEnabled());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, WindowFaultMatrix, ::testing::Range(0, int(Rows().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             QString name = Rows()[size_t(info.param)].name;
                             name.replace(' ', '_').replace('-', '_');
                             return name.toStdString();
                         });

// The tags go out in two exchanges: the line pulled at the second one, the error box says the
// project name is on the station and the device name perhaps.
class WindowDownloadCutOff : public FrameFixture {};

TEST_F(WindowDownloadCutOff, TheErrorBoxSaysWhatTheStationHolds) {
    MakeLinkedFrame();
    QWidget* info = frame->Page(PageIndexOf("Page_Info"));
    Child<QLineEdit>(info, "Edit_ProjectName")->setText("New Project");
    Child<QLineEdit>(info, "Edit_DeviceName")->setText("New Block");
    link.Station().UpdateFaults([](SimFaults& f) {
        f.hangUpOnCode = 0x33;
        f.hangUpSkip = 1;
    });
    Child<QPushButton>(info, "Btn_DownloadTags")->click();
    // The line stays down: the download waits for it, then says the link was lost.
    EXPECT_EQ(prompter.Texts(Kind::Error),
              QStringList{"The connection to the door station was lost. Written: project name. "
                          "Not confirmed (the station may or may not have taken it): device "
                          "name."});
    EXPECT_EQ(prompter.Count(Kind::Info), 0);
    EXPECT_EQ(link.Station().State().projectName, "New Project");
    EXPECT_EQ(link.Station().State().deviceName, "New Block") << "taken before the line went";
}

}  // namespace
