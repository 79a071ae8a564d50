#pragma once
// The bus connection of one kv450ctl run: an optional simulated door station, the
// communication thread on the chosen port, and the wait for a linked KV450 station.

#include <QString>
#include <QStringList>
#include <memory>

#include "CommandRunner.h"

class SimulatedDoorStation;
class TRS485CommThread;

// Where the door station is: --port PATH, --com N or --simulate; without any of them the port
// of the window's settings file (Config.xml), COM1 when there is none.
struct CliPortChoice {
    QString path;     // --port PATH
    int comPort = 0;  // --com N (1..12); 0 = not given
    bool simulate = false;
};

class CliBus {
public:
    CliBus();
    ~CliBus();
    CliBus(const CliBus&) = delete;
    CliBus& operator=(const CliBus&) = delete;

    // Starts the simulated station (when asked) and the communication thread, then waits up to
    // `waitMs` for a linked station whose model begins with "KV450". On failure returns false
    // with one line for the user in *error.
    bool Connect(const CliPortChoice& choice, QString* error, int waitMs = 5000);

    // The exchange of the running thread.
    CommandRunner Runner() const;
    // The running communication thread (its DetectDev and Tracing switches, the trace capture);
    // null before Connect.
    TRS485CommThread* Thread() const { return m_thread.get(); }
    // The device path the thread opens.
    QString DevicePath() const { return m_devicePath; }
    // Every traffic log line so far (the log is emptied).
    QStringList TakeLogLines();

private:
    std::unique_ptr<SimulatedDoorStation> m_sim;
    std::unique_ptr<TRS485CommThread> m_thread;
    QString m_devicePath;
};
