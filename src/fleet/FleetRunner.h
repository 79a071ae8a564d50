#pragma once
// Operations across a list of door stations at once (kv450ctl fleet, the window's Fleet page):
// each station on a bus link of its own (its own CommShared and communication thread), worked
// on by one of at most `jobs` worker threads, so a dead or slow station delays no other beyond
// its own time-outs. Every station's result goes into the archive (one recorder per worker
// thread: a Qt SQL connection never crosses threads), a failure as a failure: nothing is
// archived as a success that was not.
//
// Usage:
//   FleetRunner runner(sites.sites, options);
//   std::vector<StationRow> rows = runner.Run(FleetOperation::Backup, observer);
// Run blocks until every station has ended; Cancel (from any thread, e.g. the window's Cancel
// button while Run works on a thread of its own) starts no further station and asks the
// running ones to stop after their current exchange (OpProgress::CancelRequested and the
// exchange itself); their rows end as Cancelled.

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "archive/ArchiveLocation.h"
#include "fleet/FleetReport.h"
#include "fleet/SitesFile.h"

// What the caller hears of each station while Run works. The calls come from the worker
// threads, never two at once (the runner serialises them), so an implementation needs no lock
// of its own; the window forwards them to its own thread. `index` is the station's place in
// the sites list.
class FleetObserver {
public:
    virtual ~FleetObserver() = default;
    // The station's worker begins (connecting to it).
    virtual void StationStarted(int index) { (void)index; }
    // The text of the exchanges about to run ("Uploading the name list...").
    virtual void StationStep(int index, const QString& text) {
        (void)index;
        (void)text;
    }
    // Progress within the current part: position of maximum (maximum 0: unknown).
    virtual void StationProgress(int index, int position, int maximum) {
        (void)index;
        (void)position;
        (void)maximum;
    }
    // The station's row is final.
    virtual void StationFinished(int index, const StationRow& row) {
        (void)index;
        (void)row;
    }
    // Something the archive could not do (the result of the station stands).
    virtual void Warning(const QString& text) { (void)text; }
};

struct FleetOptions {
    // Stations worked on at once (at least 1).
    int jobs = 8;
    // The archive read by status and drift and recorded into; nothing: no archive at all.
    std::optional<ArchiveLocation> archive;
    // Whether results are recorded (false: --no-archive; status and drift still read).
    bool record = true;
    // backup: also DIR/<name>.ddx and DIR/<name>.acd (empty: archive only). The folder must
    // exist.
    QString outputDir;
    // How long a station has to answer after its port was opened.
    std::chrono::milliseconds linkWait{5000};
};

class FleetRunner {
public:
    FleetRunner(std::vector<Site> sites, FleetOptions options);
    ~FleetRunner();
    FleetRunner(const FleetRunner&) = delete;
    FleetRunner& operator=(const FleetRunner&) = delete;

    const std::vector<Site>& Sites() const { return m_sites; }

    // Runs `operation` on every station and returns their rows in the sites file's order.
    std::vector<StationRow> Run(FleetOperation operation, FleetObserver& observer);

    // Thread-safe; see above. It holds for the rest of the runner's life.
    void Cancel() { m_cancel = true; }
    bool Cancelled() const { return m_cancel.load(); }

private:
    std::vector<Site> m_sites;
    FleetOptions m_options;
    std::atomic<bool> m_cancel{false};
};
