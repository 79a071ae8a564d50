// The shell's own forms and start-up: the COM and log dialogs, the splash window, the start
// options. (The kit every window uses has its tests in tests/ui.)

#include "shell/ComSettingsDialog.h"
#include "shell/LogViewDialog.h"
#include "shell/SplashWindow.h"
#include "shell/Startup.h"
#include "support/WindowTestSupport.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Window fixtures for each shell dialog, so each test starts from the shared window set-up.
class CommSettingFormTest : public WindowTest {};
class ViewLogFormTest : public WindowTest {};
class SplashWindowTest : public WindowTest {};

TEST_F(CommSettingFormTest, ShowsTheStoredPortAndStoresTheChosenOne) {
    // The mapper turns port n into "/dev/ttyUSB" plus n - 1, so port 4 gives "/dev/ttyUSB3", and
    // the label shows its last path component.
    auto mapper = [](int port) { return QStringLiteral("/dev/ttyUSB%1").arg(port - 1); };
    // Stored port 4, baud rate 9615 and no device path go in. The list must preselect COM4, and
    // the untouched baud rate must come back unchanged.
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
    // Twelve entries, COM1 to COM12, so index i stands for port i + 1; index 6 is stored as 7.
    ASSERT_EQ(form->m_comPortEdit->count(), 12);
    EXPECT_EQ(form->m_comPortEdit->itemText(11), QStringLiteral("COM12"));
    EXPECT_EQ(form->m_comPortEdit->currentText(), QStringLiteral("COM4"));
    EXPECT_EQ(form->m_comDeviceLabel->text(), QStringLiteral("ttyUSB3"));
    // The baud rate controls are hidden, but BaudRate still returns the value passed in.
    EXPECT_TRUE(form->m_baudRateEdit->isHidden());
    EXPECT_TRUE(form->m_baudRateLabel->isHidden());

    form->m_comPortEdit->setCurrentIndex(6);
    form->m_okButton->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(form->ComPort(), 7);
    EXPECT_EQ(form->BaudRate(), 9615);
    EXPECT_TRUE(form->DevicePath().isEmpty());
}

TEST_F(CommSettingFormTest, PortOutsideTheListShowsNoEntryAndNeverStoresZero) {
    auto form =
        CreateForm<ComSettingsDialog>(nullptr, 15, 9615, QStringLiteral("/dev/pts/9"), nullptr);
    // Port 15 lies beyond the twelve entries, so no entry is selected and the index is -1.
    EXPECT_EQ(form->m_comPortEdit->currentIndex(), -1);
    EXPECT_EQ(form->m_devicePathEdit->currentText(), QStringLiteral("/dev/pts/9"));
    // Nothing chosen: OK is not offered, so port 0 cannot be stored.
    EXPECT_FALSE(form->m_okButton->isEnabled());
    form->m_okButton->click();
    // A disabled button's click does nothing, so result keeps its initial 0 and the stored port
    // stays 15.
    EXPECT_EQ(form->result(), 0);
    EXPECT_EQ(form->ComPort(), 15) << "unchanged until a port is chosen";

    auto cancelled = CreateForm<ComSettingsDialog>(nullptr, 2, 9615, QString(), nullptr);
    // Index 8 (port 9) is chosen and then cancelled, so the stored port stays 2.
    cancelled->m_comPortEdit->setCurrentIndex(8);
    cancelled->m_cancelButton->click();
    EXPECT_EQ(cancelled->result(), QDialog::Rejected);
    EXPECT_EQ(cancelled->ComPort(), 2);
}

TEST_F(ViewLogFormTest, ShowsTheLinesAndOnlyOk) {
    auto form = CreateForm<LogViewDialog>(nullptr, QStringList{"1000:   0A", "1003:   0B"});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("View Log"));
    // The log lines are joined with newlines into the text box in the given order.
    EXPECT_EQ(form->m_logList->toPlainText(), QStringLiteral("1000:   0A\n1003:   0B"));
    EXPECT_EQ(form->size(), QSize(406, 235));
    EXPECT_TRUE(form->m_cancelButton->isHidden());
    form->m_okButton->click();
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(SplashWindowTest, CentresACustomPictureAndKeepsItsTexts) {
    // The custom window is 300 by 180, and the picture is centred with offsets clamped at zero.
    // 200 by 100 gives (300 - 200) / 2 = 50 and (180 - 100) / 2 = 40. 99 by 99 gives 100 (integer
    // division of 201) and 40. 301 by 181 would be negative and becomes 0, 0.
    EXPECT_EQ(SplashWindow::PicturePos(QSize(200, 100)), QPoint(50, 40));
    EXPECT_EQ(SplashWindow::PicturePos(QSize(301, 181)), QPoint(0, 0));
    EXPECT_EQ(SplashWindow::PicturePos(QSize(99, 99)), QPoint(100, 40));

    const QString bmp = Path("Splash.bmp");
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(bmp, "BMP"));
    SplashWindow custom(bmp);
    EXPECT_TRUE(custom.HasCustomPicture());
    EXPECT_EQ(custom.size(), QSize(300, 180));
    EXPECT_EQ(custom.Heading(), QStringLiteral("VQ-CONFIG For KV450"));
    EXPECT_EQ(custom.LoadingText(), QStringLiteral("Loading..."));
    // The centre pixel (150, 90) lies inside the picture placed at 50..249 by 40..139, so it is
    // red.
    EXPECT_EQ(custom.grab().toImage().pixelColor(150, 90), QColor(Qt::red));

    SplashWindow builtIn;
    EXPECT_FALSE(builtIn.HasCustomPicture());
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
    // "--port" takes the next argument or an "=value". A missing value, an unknown option or a
    // stray argument sets an error. "--simulate" together with a port is also an error, although
    // both values are still parsed.
    for (const auto& c : cases) {
        const StartOptions options = ParseStartOptions(c.args);
        EXPECT_EQ(options.simulate, c.simulate) << c.args.join(' ').toStdString();
        EXPECT_EQ(options.port, c.port) << c.args.join(' ').toStdString();
        EXPECT_EQ(!options.error.isEmpty(), c.error) << c.args.join(' ').toStdString();
    }
}

}  // namespace
