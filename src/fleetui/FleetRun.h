#pragma once
// One run of the fleet for the window: the FleetRunner working on a thread of its own, its
// observer calls carried over to the thread of a receiver object (queued, so the receiver's
// thread is never blocked and never called from a worker). The object owns the thread: its
// destruction cancels the run and waits for it, so no call arrives for a receiver that is gone
// (calls still queued when the receiver goes are dropped by Qt with it).
//
// Usage:
//   m_run = std::make_unique<FleetRun>(sites, options, FleetOperation::Backup, this, handlers);
//   ... m_run->Cancel();            // the rows end as Cancelled
//   handlers.done(rows, error) arrives last, on the receiver's thread.

#include <QString>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "fleet/FleetRunner.h"

class QObject;

struct FleetRunHandlers {
    std::function<void(int index)> started;
    std::function<void(int index, const QString& text)> step;
    std::function<void(int index, int position, int maximum)> progress;
    std::function<void(int index, const StationRow& row)> finished;
    std::function<void(const QString& text)> warning;
    // Last: every row in the sites file's order, or `error` when the run itself failed.
    std::function<void(const std::vector<StationRow>& rows, const QString& error)> done;
};

class FleetRun {
public:
    FleetRun(std::vector<Site> sites, FleetOptions options, FleetOperation operation,
             QObject* receiver, FleetRunHandlers handlers);
    ~FleetRun();
    FleetRun(const FleetRun&) = delete;
    FleetRun& operator=(const FleetRun&) = delete;

    // Thread-safe: no further station starts, the running ones stop after their exchange.
    void Cancel() { m_runner.Cancel(); }
    bool Cancelled() const { return m_runner.Cancelled(); }
    FleetOperation Operation() const { return m_operation; }

private:
    class QueuedObserver;

    // Runs `call` on the receiver's thread, later.
    void Post(std::function<void()> call);
    void Work();

    FleetRunner m_runner;
    FleetOperation m_operation;
    QObject* m_receiver;  // owns the run, so it outlives the thread
    FleetRunHandlers m_handlers;
    std::thread m_thread;  // last: started once everything above exists
};
