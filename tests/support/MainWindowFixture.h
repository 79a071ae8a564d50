#pragma once
// The main window on the window tests' fixture (WindowTest): its settings in the test's program
// folder, the window made by the test on the port it names, and a simulated door station that a
// test starts when it needs one (the window goes before the station). For the tests that link
// kv450_shell.

#include "lang/Settings.h"
#include "shell/MainWindow.h"
#include "sim/SimulatedDoorStation.h"
#include "support/WindowTestSupport.h"

#include <QString>

#include <memory>

class MainWindowFixture : public WindowTest {
protected:
    // A port that never opens: the window keeps trying and no station is linked.
    static QString NoPort() { return QStringLiteral("/nonexistent/ttyKV450"); }

    void SetUp() override {
        WindowTest::SetUp();
        settings = std::make_unique<Settings>(dir.path(), dir.filePath(QStringLiteral("user")));
    }
    void TearDown() override {
        form.reset();
        station.Stop();
        WindowTest::TearDown();
    }

    // The window on `port` (a device path or a network address; empty: the port of the
    // settings), replacing any window made before.
    MainWindow& MakeForm(const QString& port = NoPort()) {
        form.reset();
        form = std::make_unique<MainWindow>(*settings, port);
        return *form;
    }
    // Starts the station and makes the window on its port, activated as at start-up; false when
    // the station did not start.
    bool MakeFormOnStation() {
        if (!station.Start())
            return false;
        MakeForm(station.DevicePath());
        form->Activated();
        return true;
    }

    std::unique_ptr<Settings> settings;
    SimulatedDoorStation station;
    std::unique_ptr<MainWindow> form;
};
