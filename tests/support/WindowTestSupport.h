#pragma once
// Shared pieces of the window tests: the application object, modal forms that
// never wait, and the simulated door station linked through a real bus link.
// A link that is never there is a BusLink that is never started.

#include "BaseForms.h"
#include "BusLink.h"
#include "FindChild.h"
#include "ScriptedPrompter.h"
#include "SimulatedDoorStation.h"
#include "Wait.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <chrono>
#include <memory>

// The application object lives until the test program's environment is torn
// down, so it goes before the process's exit handlers run.
class WindowTestEnvironment : public ::testing::Environment {
public:
    void TearDown() override { app.reset(); }
    std::unique_ptr<QApplication> app;
};

inline QApplication& WindowTestApp() {
    static QApplication* const app = [] {
        static int argc = 1;
        static char name[] = "kv450_window_tests";
        static char* argv[] = {name, nullptr};
        auto environment = std::make_unique<WindowTestEnvironment>();
        environment->app = std::make_unique<QApplication>(argc, argv);
        QApplication* created = environment->app.get();
        ::testing::AddGlobalTestEnvironment(environment.release());  // owned by the test framework
        return created;
    }();
    return *app;
}

// No modal form ever waits in a test: forms are rejected unless a test says otherwise.
class ScopedFormHook {
public:
    explicit ScopedFormHook(FormExecHook hook = [](BaseForm&) { return int(QDialog::Rejected); }) {
        SetFormExecHook(std::move(hook));
    }
    ~ScopedFormHook() {
        SetFormExecHook([](BaseForm&) { return int(QDialog::Rejected); });
    }
};

// A bus link to a simulated door station (unpaced) inside the test.
class SimLink : public BusLink {
public:
    explicit SimLink(DeviceState state = DeviceState::Defaults()) : m_state(std::move(state)) {}

    // Starts the station and the thread; true once the station is linked (or a station of
    // another model is, when `anyModel`).
    bool Start(bool anyModel = false) {
        QString error;
        if (!Simulation() && !StartSimulation(&error, m_state, false))
            return false;
        BusLink::Start();
        return WaitForLink(std::chrono::seconds(15), nullptr, anyModel);
    }
    SimulatedDoorStation& Station() { return *Simulation(); }

private:
    DeviceState m_state;
};
