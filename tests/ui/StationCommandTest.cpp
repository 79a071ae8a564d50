// The one way a page button talks to the door station, in the tests' page context: the link
// check, one error box for a failure with everything cleaned up, the success box, a cancel ending
// in an information box, and a control that says why it cannot be used.

#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "ops/BusLink.h"
#include "ops/OpCancelled.h"
#include "ops/OpFailure.h"
#include "support/RecordingPageContext.h"
#include "support/WindowTestSupport.h"
#include "ui/EnabledWithReason.h"
#include "ui/StationCommand.h"

#include <QPushButton>
#include <functional>
#include <stdexcept>

namespace {

using Kind = ScriptedPrompter::Kind;

class StationCommandTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        context.linked = true;
    }

    // A command whose steps say that they ran; the operation shows progress and notes what
    // held while it ran, then does `work` (ten exchanges of a long operation, a failure...).
    StationCommand Recorded(std::function<void()> work = {}) {
        return {.prepare = [this] { ran << "prepare"; },
                .operation =
                    [this, work] {
                        ran << "operation";
                        busyDuring = BusyGuard::Active();
                        waitCursorDuring =
                            QApplication::overrideCursor() != nullptr &&
                            QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                        cancelOfferedDuring = context.cancelOffered;
                        context.Progress().SetMaximum(10);
                        context.Progress().Step(QStringLiteral("Downloading"));
                        context.Progress().Progress(0);
                        if (work)
                            work();
                    },
                .finish = [this] { ran << "finish"; },
                .successKey = "APP_DownloadSucc"};
    }

    void ExpectCleanedUp() const {
        EXPECT_FALSE(BusyGuard::Active());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(context.progressShown);
        EXPECT_TRUE(context.tip.isEmpty());
        EXPECT_FALSE(context.cancelOffered);
    }

    RecordingPageContext context;
    QStringList ran;
    bool busyDuring = false;
    bool waitCursorDuring = false;
    bool cancelOfferedDuring = false;
};

TEST_F(StationCommandTest, SuccessRunsTheStepsInOrderAsOneOperationAndEndsWithTheSuccessBox) {
    EXPECT_TRUE(RunStationCommand(context, Recorded()));
    EXPECT_EQ(ran, (QStringList{"prepare", "operation", "finish"}));
    EXPECT_TRUE(busyDuring);
    EXPECT_TRUE(waitCursorDuring);
    EXPECT_FALSE(cancelOfferedDuring) << "a command that is not cancellable offers no Cancel";
    EXPECT_EQ(context.offers, 0);
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{Lang("APP_DownloadSucc")});
    EXPECT_EQ(prompter.History().size(), 1u);
    ExpectCleanedUp();

    // Without a success text the command ends quietly.
    prompter.Clear();
    StationCommand quiet = Recorded();
    quiet.successKey = nullptr;
    EXPECT_TRUE(RunStationCommand(context, quiet));
    EXPECT_TRUE(prompter.History().empty());
}

TEST_F(StationCommandTest, WithoutAStationNothingRunsAndTheErrorBoxSaysWhy) {
    context.linked = false;
    EXPECT_FALSE(RunStationCommand(context, Recorded()));
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(prompter.Texts(Kind::Error), QStringList{Lang("APP_DeviceOnlineError")});
    EXPECT_EQ(prompter.History().size(), 1u);
    ExpectCleanedUp();

    // What must work without a station (stopping a trace) runs all the same.
    prompter.Clear();
    StationCommand local = Recorded();
    local.needsLink = false;
    EXPECT_TRUE(RunStationCommand(context, local));
    EXPECT_EQ(ran, (QStringList{"prepare", "operation", "finish"}));
}

// Every way a command can fail ends it with one box and nothing left busy: the progress
// hidden, the tip cleared, the cursor back, input flowing; neither finish nor success box.
TEST_F(StationCommandTest, AFailureShowsOneBoxAndLeavesNothingBusy) {
    const struct Case {
        const char* what;
        bool inPrepare;
        std::function<void()> fail;
        Kind kind;
        QString text;
    } cases[] = {
        {"operation failure", false, [] { throw OpFailure(QStringLiteral("APP_DownloadFail")); },
         Kind::Error, Lang("APP_DownloadFail")},
        {"own message", false, [] { ShowErrorAndAbort(QStringLiteral("Refused part-way")); },
         Kind::Error, QStringLiteral("Refused part-way")},
        {"unexpected exception", false, [] { throw std::runtime_error("disk full"); },
         Kind::Failure, QStringLiteral("disk full")},
        {"check before the exchanges", true,
         [] { ShowErrorAndAbort(QStringLiteral("Value out of range")); }, Kind::Error,
         QStringLiteral("Value out of range")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.Clear();
        ran.clear();
        StationCommand command = Recorded(c.inPrepare ? std::function<void()>{} : c.fail);
        if (c.inPrepare)
            command.prepare = c.fail;
        EXPECT_FALSE(RunStationCommand(context, command));
        EXPECT_EQ(ran, c.inPrepare ? QStringList() : QStringList({"prepare", "operation"}));
        EXPECT_EQ(prompter.Texts(c.kind), QStringList{c.text});
        EXPECT_EQ(prompter.History().size(), 1u) << "one box, no success box";
        ExpectCleanedUp();
    }
}

// A long operation offers Cancel while it runs; a cancel seen between two exchanges ends the
// command with an information box that says what was done, and nothing is left busy.
TEST_F(StationCommandTest, ACancelEndsWithAnInformationBoxSayingWhatWasDone) {
    StationCommand command = Recorded([this] {
        for (int frame = 0; frame < 10; ++frame) {
            StopIfCancelled(context.Progress(), "APP_CardWriteCancelled", frame, 10);
            context.Progress().Progress(-1);  // one frame written
        }
    });
    command.cancellable = true;
    context.cancelAtStep = 4;  // position 0, then three frames

    EXPECT_FALSE(RunStationCommand(context, command));
    EXPECT_TRUE(cancelOfferedDuring);
    EXPECT_EQ(context.offers, 1);
    EXPECT_EQ(ran, (QStringList{"prepare", "operation"})) << "no finish after a cancel";
    EXPECT_EQ(prompter.Texts(Kind::Info),
              QStringList{"Cancelled: 3 of 10 cards were written; the others were not. The device "
                          "holds only the cards written."});
    EXPECT_EQ(prompter.History().size(), 1u) << "no error box, no success box";
    ExpectCleanedUp();

    // The next command starts without the earlier cancel.
    prompter.Clear();
    context.cancelAtStep = 0;
    EXPECT_TRUE(RunStationCommand(context, command));
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{Lang("APP_DownloadSucc")});
}

// A control that talks to the station: the missing station first, then the page's own reason;
// its own hint stays in front of the reason.
TEST_F(StationCommandTest, AStationControlIsDisabledWithTheReasonInItsToolTip) {
    QPushButton button;
    SetHint(&button, QStringLiteral("Send it"));
    const struct Case {
        bool linked;
        QString otherReason;
        bool enabled;
        QString toolTip;
    } cases[] = {
        {false, {}, false, QStringLiteral("Send it\n") + NoStationReason()},
        {false, QStringLiteral("A trace is running."), false,
         QStringLiteral("Send it\n") + NoStationReason()},
        {true, QStringLiteral("A trace is running."), false,
         QStringLiteral("Send it\nA trace is running.")},
        {true, {}, true, QStringLiteral("Send it")},
    };
    for (const Case& c : cases) {
        EnableForStation(&button, c.linked, c.otherReason);
        EXPECT_EQ(button.isEnabled(), c.enabled) << c.linked;
        EXPECT_EQ(button.toolTip(), c.toolTip);
    }
}

}  // namespace
