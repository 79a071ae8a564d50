// The main window on a network port: the COM dialog takes a server's address in its device
// field and Config.xml keeps it; the window links through the simulated station's listener
// and the port panel names the address.

#include "ComSettingsDialog.h"
#include "LanguageTexts.h"
#include "MainWindow.h"
#include "Ser2netServer.h"
#include "Settings.h"
#include "StationListener.h"
#include "StatusPanel.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class NetworkPortWindow : public ::testing::Test {
protected:
    void SetUp() override {
        WindowTestApp();
        ASSERT_TRUE(dir.isValid());
        SetProgramFolder(dir.path());
        CurrentLanguageTexts() = LanguageTexts();
        QFile language(dir.filePath("Language.ENU"));
        ASSERT_TRUE(language.open(QIODevice::WriteOnly));
        language.write("Language_English=English\r\n");
        language.close();
        settings = std::make_unique<Settings>(dir.path(), dir.filePath("user"));
        QString error;
        ASSERT_TRUE(station.Start(&error)) << error.toStdString();
        listener =
            std::make_unique<StationListener>(station.DevicePath(), StationListener::Mode::Rfc2217);
        ASSERT_TRUE(listener->Listen(QStringLiteral("127.0.0.1:0"), &error)) << error.toStdString();
    }
    void TearDown() override {
        form.reset();
        listener.reset();
        station.Stop();
        SetProgramFolder(QString());
        CurrentLanguageTexts() = LanguageTexts();
    }

    QTemporaryDir dir;
    std::unique_ptr<Settings> settings;
    ScriptedPrompter prompter;
    ScopedPrompter scopedPrompter{prompter};
    SimulatedDoorStation station;
    std::unique_ptr<StationListener> listener;
    std::unique_ptr<MainWindow> form;
};

TEST_F(NetworkPortWindow, DialogStoresTheAddressAndTheWindowLinksThroughIt) {
    form = std::make_unique<MainWindow>(*settings, QStringLiteral("/nonexistent/ttyKV450"));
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
    form = std::make_unique<MainWindow>(*settings, ser2net.Address());
    form->Activated();
    ASSERT_TRUE(WaitUntil([&] { return form->DeviceLinked(); }))
        << form->Link().PortError().toStdString();
    form->onLinkMonitorTimer();
    EXPECT_EQ(form->Panel(0)->toolTip(), ser2net.Address());
    EXPECT_TRUE(form->Link().DeviceType().startsWith(QLatin1String("KV450")));
}

}  // namespace
