// The shell pieces every window uses: aborts and boxes, the busy guard, the
// form bases and the COM and log dialogs, the splash window, start options.

#include "Abort.h"
#include "BusyGuard.h"
#include "ComSettingsDialog.h"
#include "SplashWindow.h"
#include "Startup.h"
#include "StatusPictures.h"
#include "LogViewDialog.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

namespace {

using Kind = ScriptedPrompter::Kind;

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override { WindowTestApp(); }
    ScriptedPrompter prompter;
    ScopedPrompter scoped{prompter};
};

TEST_F(ShellTest, AbortShowsTheBoxOnceSkipsTheRestAndRunsCleanups) {
    int stepsRun = 0;
    int cleanups = 0;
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
            ShowErrorAndAbort(QStringLiteral("Download failed,Please try again!"));
        }
        ++stepsRun;
    });
    EXPECT_FALSE(finished);
    EXPECT_EQ(stepsRun, 2);
    EXPECT_EQ(cleanups, 2);
    EXPECT_EQ(prompter.Texts(Kind::Error), QStringList{"Download failed,Please try again!"});
    EXPECT_EQ(prompter.History().size(), 1u);
}

TEST_F(ShellTest, SilentAbortShowsNothingAndOtherFailuresShowTheirText) {
    EXPECT_FALSE(RunCommand([] { SilentAbort(); }));
    EXPECT_TRUE(prompter.History().empty());
    EXPECT_FALSE(RunCommand([] { throw std::runtime_error("disk full"); }));
    EXPECT_EQ(prompter.Texts(Kind::Failure), QStringList{"disk full"});
    EXPECT_TRUE(RunCommand([] {}));
}

// The real boxes, closed through the window's close button.
TEST(WidgetPrompterTest, ClosingTheQuestionBoxGivesCancelOrNo) {
    WindowTestApp();
    WidgetPrompter real;
    // Closes whatever modal box is up, checking every 50 ms, so the test
    // never waits on one.
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    auto closeBoxSoon = [&closer] { closer.start(); };
    closeBoxSoon();
    EXPECT_EQ(real.AskYesNoCancel(QStringLiteral("Save?")), YesNoCancel::Cancel);
    closeBoxSoon();
    EXPECT_FALSE(real.ConfirmYesNo(QStringLiteral("Read all?")));
}

TEST(FileDialogText, FilterAndSuffix) {
    EXPECT_EQ(QtFileFilter(QStringLiteral("Device File(*.ddx)|*.ddx|All File(*.*)|*.*")),
              QStringLiteral("Device File(*.ddx) (*.ddx);;All File(*.*) (*.*)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("Device File(*.ddx)|*.ddx")),
              QStringLiteral("Device File(*.ddx) (*.ddx)"));
    EXPECT_EQ(WithDefaultSuffix(QStringLiteral("/t/site"), QStringLiteral("ddx")),
              QStringLiteral("/t/site.ddx"));
    EXPECT_EQ(WithDefaultSuffix(QStringLiteral("/t/site.xml"), QStringLiteral("ddx")),
              QStringLiteral("/t/site.xml"));
    EXPECT_EQ(WithDefaultSuffix(QString(), QStringLiteral("ddx")), QString());
}

// The file type list shows the captions as the program words them ("Device File(*.ddx)"), not
// with the pattern a second time ("Device File(*.ddx) (*.ddx)").
TEST_F(ShellTest, FileDialogsShowTheFilterCaptionsOnce) {
    QStringList shown;
    const auto readAndCancelSoon = [&] {
        QTimer::singleShot(50, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
                for (int i = 0; i < types->count(); ++i)
                    shown << types->itemText(i).trimmed();
            }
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

// Input reaches the application's event filters as it does from the window
// system.
void Press(QWidget& widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&widget, &press);
    QApplication::sendEvent(&widget, &release);
}

TEST(BusyGuardTest, DiscardsInputWhileActiveAndNests) {
    WindowTestApp();
    QPushButton button(QStringLiteral("Go"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    {
        BusyGuard outer;
        {
            BusyGuard inner;
            EXPECT_TRUE(BusyGuard::Active());
        }
        EXPECT_TRUE(BusyGuard::Active());
        Press(button);
        EXPECT_EQ(clicks, 0);
    }
    EXPECT_FALSE(BusyGuard::Active());
    Press(button);
    EXPECT_EQ(clicks, 1);
}

// A box shown while an operation runs (an error, the update question) must take
// the click that answers it. The click goes to the native window first, as it
// does from the window system.
TEST(BusyGuardTest, ModalBoxShownWhileBusyCanBeAnswered) {
    WindowTestApp();
    BusyGuard busy;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Go on?"),
                    QMessageBox::Yes | QMessageBox::No);
    bool gaveUp = false;
    QTimer::singleShot(0, &box, [&box] {
        QWindow* window = box.windowHandle();
        QAbstractButton* no = box.button(QMessageBox::No);
        ASSERT_NE(window, nullptr);
        const QPointF at = no->mapTo(&box, QPointF(no->width() / 2.0, no->height() / 2.0));
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, at, window->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(window, &event);
        }
    });
    // Only a safety net so that a regression fails instead of hanging.
    QTimer::singleShot(10000, &box, [&] {
        gaveUp = true;
        box.done(-1);
    });
    EXPECT_EQ(box.exec(), QMessageBox::No);
    EXPECT_FALSE(gaveUp);
}

TEST(CommSettingFormTest, ShowsTheStoredPortAndStoresTheChosenOne) {
    WindowTestApp();
    auto mapper = [](int port) { return QStringLiteral("/dev/ttyUSB%1").arg(port - 1); };
    auto form = CreateForm<ComSettingsDialog>(nullptr, 4, 9615, QString(), mapper);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Com Setting"));
    EXPECT_EQ(form->m_comPortLabel->text(), QStringLiteral("Com Port:"));
    EXPECT_EQ(form->m_okButton->text(), QStringLiteral("OK"));
    EXPECT_EQ(form->m_cancelButton->text(), QStringLiteral("Cancel"));
    // At least the standard 60 by 25, and as wide as its text needs.
    EXPECT_EQ(form->m_okButton->height(), 25);
    EXPECT_GE(form->m_okButton->width(), 60);
    EXPECT_GE(form->m_okButton->width(), form->m_okButton->sizeHint().width());
    EXPECT_GE(form->m_cancelButton->width(), form->m_cancelButton->sizeHint().width());
    EXPECT_LT(form->m_okButton->geometry().right(), form->m_cancelButton->x()) << "OK left of Cancel";
    ASSERT_EQ(form->m_comPortEdit->count(), 12);
    EXPECT_EQ(form->m_comPortEdit->itemText(11), QStringLiteral("COM12"));
    EXPECT_EQ(form->m_comPortEdit->currentText(), QStringLiteral("COM4"));
    EXPECT_EQ(form->m_comDeviceLabel->text(), QStringLiteral("ttyUSB3"));
    EXPECT_TRUE(form->m_baudRateEdit->isHidden());
    EXPECT_TRUE(form->m_baudRateLabel->isHidden());

    form->m_comPortEdit->setCurrentIndex(6);
    form->m_okButton->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->ComPort(), 7);
    EXPECT_EQ(form->BaudRate(), 9615);
    EXPECT_TRUE(form->DevicePath().isEmpty());
}

TEST(CommSettingFormTest, PortOutsideTheListShowsNoEntryAndNeverStoresZero) {
    WindowTestApp();
    auto form =
        CreateForm<ComSettingsDialog>(nullptr, 15, 9615, QStringLiteral("/dev/pts/9"), nullptr);
    EXPECT_EQ(form->m_comPortEdit->currentIndex(), -1);
    EXPECT_EQ(form->m_devicePathEdit->currentText(), QStringLiteral("/dev/pts/9"));
    // Nothing chosen: OK is not offered, so port 0 cannot be stored.
    EXPECT_FALSE(form->m_okButton->isEnabled());
    form->m_okButton->click();
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(form->ComPort(), 15) << "unchanged until a port is chosen";

    auto cancelled = CreateForm<ComSettingsDialog>(nullptr, 2, 9615, QString(), nullptr);
    cancelled->m_comPortEdit->setCurrentIndex(8);
    cancelled->m_cancelButton->click();
    EXPECT_EQ(cancelled->result(), QDialog::Rejected);
    EXPECT_EQ(cancelled->ComPort(), 2);
}

TEST(ViewLogFormTest, ShowsTheLinesAndOnlyOk) {
    WindowTestApp();
    auto form = CreateForm<LogViewDialog>(nullptr, QStringList{"1000:   0A", "1003:   0B"});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("View Log"));
    EXPECT_EQ(form->m_logList->toPlainText(), QStringLiteral("1000:   0A\n1003:   0B"));
    EXPECT_EQ(form->size(), QSize(406, 235));
    EXPECT_TRUE(form->m_cancelButton->isHidden());
    form->m_okButton->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST(SplashWindowTest, CentresACustomPictureAndKeepsItsTexts) {
    WindowTestApp();
    EXPECT_EQ(SplashWindow::PicturePos(QSize(200, 100)), QPoint(50, 40));
    EXPECT_EQ(SplashWindow::PicturePos(QSize(301, 181)), QPoint(0, 0));
    EXPECT_EQ(SplashWindow::PicturePos(QSize(99, 99)), QPoint(100, 40));

    QTemporaryDir dir;
    const QString bmp = dir.filePath("Splash.bmp");
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(bmp, "BMP"));
    SplashWindow custom(bmp);
    EXPECT_TRUE(custom.HasCustomPicture());
    EXPECT_EQ(custom.size(), QSize(300, 180));
    EXPECT_EQ(custom.Heading(), QStringLiteral("VQ-CONFIG For KV450"));
    EXPECT_EQ(custom.LoadingText(), QStringLiteral("Loading..."));
    EXPECT_EQ(custom.grab().toImage().pixelColor(150, 90), QColor(Qt::red));

    SplashWindow builtIn;
    EXPECT_FALSE(builtIn.HasCustomPicture());
}

TEST(StatusPictureTest, FourPicturesOfSixteenAndNoneElse) {
    WindowTestApp();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(StatusPicture(i).size(), QSize(16, 16)) << i;
    EXPECT_TRUE(StatusPicture(-1).isNull());
    EXPECT_TRUE(StatusPicture(4).isNull());
    EXPECT_NE(StatusPicture(0).toImage(), StatusPicture(1).toImage());
}

TEST(StartOptionsTest, CommandLines) {
    const struct {
        QStringList args;
        bool simulate;
        QString port;
        bool error;
    } cases[] = {
        {{"kv450config"}, false, {}, false},
        {{"kv450config", "--simulate"}, true, {}, false},
        {{"kv450config", "--port", "/dev/ttyUSB2"}, false, "/dev/ttyUSB2", false},
        {{"kv450config", "--port=/dev/pts/4"}, false, "/dev/pts/4", false},
        {{"kv450config", "--port"}, false, {}, true},
        {{"kv450config", "--simulate", "--port", "/dev/x"}, true, "/dev/x", true},
        {{"kv450config", "--bogus"}, false, {}, true},
        {{"kv450config", "stray"}, false, {}, true},
    };
    for (const auto& c : cases) {
        const StartOptions options = ParseStartOptions(c.args);
        EXPECT_EQ(options.simulate, c.simulate) << c.args.join(' ').toStdString();
        EXPECT_EQ(options.port, c.port) << c.args.join(' ').toStdString();
        EXPECT_EQ(!options.error.isEmpty(), c.error) << c.args.join(' ').toStdString();
    }
}

}  // namespace
