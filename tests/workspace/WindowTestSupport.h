#pragma once
// Shared pieces of the window tests: the application object, waiting with a
// generous deadline, the simulated door station linked through a real
// communication thread, and a link that is never there.

#include "BaseForms.h"
#include "CommThreadOwner.h"
#include "LinkAccess.h"
#include "ScriptedPrompter.h"
#include "SimulatedDoorStation.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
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

// Processes events until the condition holds; false after `ms`.
inline bool WaitUntil(const std::function<bool()>& condition, int ms = 15000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Processes events for a while (nothing should happen meanwhile).
inline void Settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// No modal form ever waits in a test: forms are rejected unless a test says otherwise.
class ScopedFormHook {
public:
    explicit ScopedFormHook(FormExecHook hook = [](TBaseForm&) { return int(QDialog::Rejected); }) {
        SetFormExecHook(std::move(hook));
    }
    ~ScopedFormHook() {
        SetFormExecHook([](TBaseForm&) { return int(QDialog::Rejected); });
    }
};

// The simulated door station and a thread linked to it.
class SimLink : public LinkAccess {
public:
    explicit SimLink(DeviceState state = DeviceState::Defaults()) : station(std::move(state)) {}
    ~SimLink() override { owner.StopCommThread(); }

    // Starts both; true once the station is linked (or the thread linked a
    // station of another model when `anyModel`).
    bool Start(bool anyModel = false) {
        if (!station.Start())
            return false;
        owner.SetPortSettings(1, 9615, station.DevicePath());
        owner.StartCommThread();
        return WaitUntil(
            [&] { return anyModel ? owner.CommThread()->DeviceLinked() : owner.DeviceLinked(); });
    }

    bool DeviceLinked() const override { return owner.DeviceLinked(); }
    TRS485CommThread* CommThread() const override { return owner.CommThread(); }
    CommandRunner Runner() const override {
        TRS485CommThread* thread = owner.CommThread();
        return [thread](TBaseDeviceCmd& request) { return thread->ExecuteCommand(request); };
    }

    SimulatedDoorStation station;
    CommThreadOwner owner;
};

// No door station: every exchange is counted and fails.
class NoLink : public LinkAccess {
public:
    bool DeviceLinked() const override { return false; }
    TRS485CommThread* CommThread() const override { return nullptr; }
    CommandRunner Runner() const override {
        return [this](TBaseDeviceCmd&) {
            ++exchanges;
            TCmdExecuteResult result;
            result.ExecuteTimeOut = true;
            return result;
        };
    }
    mutable int exchanges = 0;
};
