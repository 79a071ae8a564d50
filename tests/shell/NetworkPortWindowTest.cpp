// The main window on a network port: the COM dialog takes a server's address in its device
// field and Config.xml keeps it; the window links through the simulated station's listener
// and the port panel names the address.

#include "lang/LanguageTexts.h"
#include "lang/Settings.h"
#include "shell/ComSettingsDialog.h"
#include "shell/MainWindow.h"
#include "shell/StatusPanel.h"
#include "sim/StationListener.h"
#include "support/MainWindowFixture.h"
#include "support/Ser2netServer.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The window with the English language file in its folder, and the simulated station behind
// its own listener (RFC 2217).
class NetworkPortWindow : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        WriteFile("Language.ENU", "Language_English=English\r\n");
        QString error;
        ASSERT_TRUE(station.Start(&error)) << error.toStdString();
        listener =
            std::make_unique<StationListener>(station.DevicePath(), StationListener::Mode::Rfc2217);
        ASSERT_TRUE(listener->Listen(QStringLiteral("127.0.0.1:0"), &error)) << error.toStdString();
    }
    void TearDown() override {
        form.reset();
        listener.reset();
        MainWindowFixture::TearDown();
    }

    std::unique_ptr<StationListener> listener;
};

TEST_F(NetworkPortWindow, DialogStoresTheAddressAndTheWindowLinksThroughIt) {
    MakeForm();
    form->Activated();
    ScopedFormHook hook([&](BaseForm& base) {
        auto& dialog = dynamic_cast<ComSettingsDialog&>(base);
        dialog.m_devicePathEdit->setCurrentText(QStringLiteral(" ") + listener->Address());
        dialog.m_okButton->click();
        return dialog.result();
    });
    form->onSettingsCom();
    EXPECT_EQ(settings->Device(), listener->Address());
    QFile config(settings->WritePath());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_TRUE(config.readAll().contains("Device=\"" + listener->Address().toUtf8() + "\""));

    ASSERT_TRUE(form->Link().Running());
    ASSERT_TRUE(WaitUntil([&] { return form->DeviceLinked(); }))
        << form->Link().PortError().toStdString();
    form->onLinkMonitorTimer();
    EXPECT_EQ(form->Panel(0)->toolTip(), listener->Address());
    EXPECT_EQ(listener->RequestedBaud(), 9615);
}

// kv450config --port rfc2217://... against ser2net in front of the station links as on the
// station's own port.
TEST_F(NetworkPortWindow, PortOptionThroughSer2net) {
    if (Ser2netServer::Program().isEmpty()) {
        GTEST_SKIP() << "ser2net is not installed (scripts/setup.sh installs it)";
    }
    Ser2netServer ser2net;
    QString error;
    ASSERT_TRUE(ser2net.Start(station.DevicePath(), true, &error)) << error.toStdString();
    MakeForm(ser2net.Address());
    form->Activated();
    ASSERT_TRUE(WaitUntil([&] { return form->DeviceLinked(); }))
        << form->Link().PortError().toStdString();
    form->onLinkMonitorTimer();
    EXPECT_EQ(form->Panel(0)->toolTip(), ser2net.Address());
    EXPECT_TRUE(form->Link().DeviceType().startsWith(QLatin1String("KV450")));
}

}  // namespace
