// The one failure and prompt path of every window: ShowErrorAndAbort and the silent abort
// through RunCommand, and the real boxes and file dialogs of WidgetPrompter (closed or answered
// by the test, never waited on).

#include "support/WindowTestSupport.h"
#include "ui/Abort.h"
#include "ui/Prompter.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <stdexcept>

namespace {

using Kind = ScriptedPrompter::Kind;

// Both fixtures add nothing to WindowTest; the `prompter` the tests read for the boxes shown comes
// from it.
class AbortTest : public WindowTest {};
class WidgetPrompterTest : public WindowTest {};

TEST_F(AbortTest, AbortShowsTheBoxOnceSkipsTheRestAndRunsCleanups) {
    int stepsRun = 0;
    int cleanups = 0;
    // Counts destructor runs, so the test can tell that leaving the command through
    // ShowErrorAndAbort still unwinds both scopes.
    struct Cleanup {
        int& count;
        ~Cleanup() { ++count; }
    };
    const bool finished = RunCommand([&] {
        Cleanup first{cleanups};
        ++stepsRun;
        {
            Cleanup second{cleanups};
            ++stepsRun;
            // Only the two increments before this call run: stepsRun ends at 2, and both Cleanup
            // objects, the inner and then the outer, are destroyed on the way out.
            ShowErrorAndAbort(QStringLiteral("Download failed,Please try again!"));
        }
        ++stepsRun;
    });
    EXPECT_FALSE(finished);
    EXPECT_EQ(stepsRun, 2);
    EXPECT_EQ(cleanups, 2);
    EXPECT_EQ(prompter.Texts(Kind::Error), QStringList{"Download failed,Please try again!"});
    // A single entry shows that RunCommand adds no second box of its own for an abort that has
    // already shown its message.
    EXPECT_EQ(prompter.History().size(), 1u);
}

TEST_F(AbortTest, SilentAbortShowsNothingAndOtherFailuresShowTheirText) {
    // A silent abort also makes RunCommand return false, but it leaves the prompter history empty.
    EXPECT_FALSE(RunCommand([] { SilentAbort(); }));
    EXPECT_TRUE(prompter.History().empty());
    // Any other exception is shown as a Failure box holding its what() text, here "disk full".
    EXPECT_FALSE(RunCommand([] { throw std::runtime_error("disk full"); }));
    EXPECT_EQ(prompter.Texts(Kind::Failure), QStringList{"disk full"});
    // A command that returns normally makes RunCommand report true.
    EXPECT_TRUE(RunCommand([] {}));
}

// The real boxes, closed through the window's close button.
TEST_F(WidgetPrompterTest, ClosingTheQuestionBoxGivesCancelOrNo) {
    WidgetPrompter real;
    // Closes whatever modal box is up, checking every 50 ms, so the test
    // never waits on one.
    QTimer closer;
    // The timer repeats until it is destroyed at the end of the test, so it also closes a box that
    // is not yet up on the first tick.
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    auto closeBoxSoon = [&closer] { closer.start(); };
    closeBoxSoon();
    // Closing the three-way question box counts as Cancel, and closing the yes/no box counts as No
    // (false).
    EXPECT_EQ(real.AskYesNoCancel(QStringLiteral("Save?")), YesNoCancel::Cancel);
    // Calling start() again on the running timer only restarts its 50 ms count.
    closeBoxSoon();
    EXPECT_FALSE(real.ConfirmYesNo(QStringLiteral("Read all?")));
}

TEST(FileDialogText, FilterAndSuffix) {
    // The program's filter string is a caption|pattern sequence, and each pair becomes Qt's
    // "caption (pattern)" with ";;" between pairs.
    EXPECT_EQ(QtFileFilter(QStringLiteral("Device File(*.ddx)|*.ddx|All File(*.*)|*.*")),
              QStringLiteral("Device File(*.ddx) (*.ddx);;All File(*.*) (*.*)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("Device File(*.ddx)|*.ddx")),
              QStringLiteral("Device File(*.ddx) (*.ddx)"));
    // The suffix is added only to a name that has none; an empty name from a cancelled dialog
    // stays empty.
    EXPECT_EQ(WithDefaultSuffix(QStringLiteral("/t/site"), QStringLiteral("ddx")),
              QStringLiteral("/t/site.ddx"));
    EXPECT_EQ(WithDefaultSuffix(QStringLiteral("/t/site.xml"), QStringLiteral("ddx")),
              QStringLiteral("/t/site.xml"));
    EXPECT_EQ(WithDefaultSuffix(QString(), QStringLiteral("ddx")), QString());
}

// The file type list shows the captions as the program words them ("Device File(*.ddx)"), not
// with the pattern a second time ("Device File(*.ddx) (*.ddx)").
TEST_F(WidgetPrompterTest, FileDialogsShowTheFilterCaptionsOnce) {
    QStringList shown;
    const auto readAndCancelSoon = [&] {
        QTimer::singleShot(50, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // A failed ASSERT here only leaves the lambda, so `shown` stays empty and the
            // comparison after the dialog closes reports the failure.
            ASSERT_NE(dialog, nullptr);
            if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
                for (int i = 0; i < types->count(); ++i)
                    shown << types->itemText(i).trimmed();
            }
            // Rejecting the dialog is the cancel, which is why OpenFileName and SaveFileName must
            // come back empty.
            dialog->reject();
        });
    };
    WidgetPrompter real;
    FileDialogRequest request{QStringLiteral("Open"),
                              QStringLiteral("Device File(*.ddx)|*.ddx|All File(*.*)|*.*"),
                              QStringLiteral("ddx"), true};
    readAndCancelSoon();
    EXPECT_TRUE(real.OpenFileName(nullptr, request).isEmpty());
    EXPECT_EQ(shown, (QStringList{"Device File(*.ddx)", "All File(*.*)"}));
    shown.clear();
    request.filter = QStringLiteral("Device File(*.ddx)|*.ddx");
    readAndCancelSoon();
    EXPECT_TRUE(real.SaveFileName(nullptr, request).isEmpty());
    EXPECT_EQ(shown, QStringList{"Device File(*.ddx)"});
}

TEST_F(WidgetPrompterTest, BoxesCarryTheApplicationTitle) {
    WidgetPrompter real;
    QString title;
    // A zero-delay timer fires once the box's own modal event loop runs, because ShowInfoBox
    // blocks until the box is closed.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            box->accept();
        }
    });
    // The box is closed after 10 s even if the first timer found no message box, so the test
    // cannot hang.
    QTimer::singleShot(10000, [] {  // safety net only
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    real.ShowInfoBox(QStringLiteral("Download success!"));
    EXPECT_EQ(title, QStringLiteral("KV450-Config"));
}

}  // namespace
