#pragma once
// Shared pieces of the window tests: the application object, modal forms that never wait, the
// simulated door station linked through a real bus link, and WindowTest, the one fixture every
// test of widgets starts from. A link that is never there is a BusLink that is never started.

#include "lang/LanguageTexts.h"
#include "lang/ProgramFolder.h"
#include "ops/BusLink.h"
#include "sim/SimulatedDoorStation.h"
#include "support/FindChild.h"
#include "support/QStringPrint.h"
#include "support/ScriptedPrompter.h"
#include "support/Wait.h"
#include "ui/BaseForms.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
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
    static int Reject(BaseForm&) { return int(QDialog::Rejected); }
    explicit ScopedFormHook(FormExecHook hook = Reject) { SetFormExecHook(std::move(hook)); }
    ~ScopedFormHook() { SetFormExecHook(Reject); }
    ScopedFormHook(const ScopedFormHook&) = delete;
    ScopedFormHook& operator=(const ScopedFormHook&) = delete;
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

// The fixture of every window test, so that each one starts from the same window:
// - the application object, made before any widget of the test;
// - a program folder of the test's own, empty unless the test writes files there (language
//   files, CusLabel.ini; Config.xml goes there too);
// - the built-in English texts when the test starts and again when it ends, whatever language
//   the test switched to, so that no test's language leaks into the next;
// - the scripted prompter answering every box, and modal forms that never wait.
// A parameterised test adds ::testing::WithParamInterface<T>.
class WindowTest : public ::testing::Test {
protected:
    WindowTest() { WindowTestApp(); }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SetProgramFolder(dir.path());
        CurrentLanguageTexts() = LanguageTexts();
    }
    void TearDown() override {
        SetFormExecHook(ScopedFormHook::Reject);
        CurrentLanguageTexts() = LanguageTexts();
        SetProgramFolder(QString());
    }

    // A file of the program folder.
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Writes a file of the program folder; its path.
    QString WriteFile(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(bytes);
        return file.fileName();
    }
    // Puts the texts of `bytes` (a language file of the program folder) in force.
    void UseLanguageFile(const QByteArray& bytes) {
        const QString file = WriteFile("Language.long", bytes);
        ASSERT_TRUE(CurrentLanguageTexts().LoadLanguageFile(file));
        CurrentLanguageTexts().ReadLanguageStrings();
    }

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    ScopedPrompter scopedPrompter{prompter};
    ScopedFormHook forms;
};
