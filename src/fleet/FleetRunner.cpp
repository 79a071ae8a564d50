/*
 * Runs one fleet operation over all sites with a pool of worker threads that pull station indices
 * from a shared atomic counter; each worker owns its own archive recorder. Observer calls pass
 * through SerialObserver, whose one mutex keeps them from overlapping. Each finished row is stored
 * at its station's index, so the result keeps the sites order. Cancel is read before each station,
 * and stations not yet begun get a Cancelled row without being contacted.
 */
#include "fleet/FleetRunner.h"

#include <algorithm>
#include <thread>

#include "archive/ArchiveRecorder.h"
#include "fleet/StationJob.h"

namespace {

// Hands each call on to the caller's observer, one at a time.
class SerialObserver final : public FleetObserver {
public:
    explicit SerialObserver(FleetObserver& target) : m_target(target) {}

    void StationStarted(int index) override {
        const std::lock_guard lock(m_mutex);
        m_target.StationStarted(index);
    }
    void StationStep(int index, const QString& text) override {
        const std::lock_guard lock(m_mutex);
        m_target.StationStep(index, text);
    }
    void StationProgress(int index, int position, int maximum) override {
        const std::lock_guard lock(m_mutex);
        m_target.StationProgress(index, position, maximum);
    }
    void StationFinished(int index, const StationRow& row) override {
        const std::lock_guard lock(m_mutex);
        m_target.StationFinished(index, row);
    }
    void Warning(const QString& text) override {
        const std::lock_guard lock(m_mutex);
        m_target.Warning(text);
    }

private:
    FleetObserver& m_target;
    // One mutex guards all five calls, so no two calls of any kind reach the target at once.
    std::mutex m_mutex;
};

// The recorder of one worker thread (its own connection to the archive).
std::unique_ptr<OperationRecorder> MakeRecorder(const FleetOptions& options,
                                                FleetObserver& observer) {
    if (!options.record || !options.archive)
        return std::make_unique<NullRecorder>();
    // The warning callback goes to the observer given, here the serialising one, so archive
    // warnings also arrive one at a time.
    return std::make_unique<ArchiveRecorder>(
        *options.archive, [&observer](const QString& warning) { observer.Warning(warning); });
}

StationRow NotStarted(const Site& site) {
    StationRow row;
    row.name = site.name;
    row.port = site.port;
    row.outcome = StationOutcome::Cancelled;
    row.summary = BilingualLang("APP_FleetNotStarted");
    return row;
}

}  // namespace

FleetRunner::FleetRunner(std::vector<Site> sites, FleetOptions options)
    : m_sites(std::move(sites)), m_options(std::move(options)) {}

FleetRunner::~FleetRunner() = default;

std::vector<StationRow> FleetRunner::Run(FleetOperation operation, FleetObserver& observer) {
    SerialObserver serial(observer);
    // The vector is sized up front. The atomic counter hands each index to one worker only, so
    // workers write distinct elements without a lock.
    std::vector<StationRow> rows(m_sites.size());
    std::atomic<size_t> next{0};
    const auto work = [&] {
        const std::unique_ptr<OperationRecorder> recorder = MakeRecorder(m_options, serial);
        for (size_t i = next++; i < m_sites.size(); i = next++) {
            const int index = int(i);
            if (m_cancel) {
                rows[i] = NotStarted(m_sites[i]);
            } else {
                serial.StationStarted(index);
                rows[i] = RunStationJob({.site = m_sites[i],
                                         .index = index,
                                         .operation = operation,
                                         .options = m_options,
                                         .cancel = m_cancel,
                                         .observer = serial,
                                         .recorder = *recorder});
            }
            // This is reported for every station, started or not, so the observer gets one
            // StationFinished per index.
            serial.StationFinished(index, rows[i]);
        }
    };
    // There are never more workers than stations and always at least one: jobs 8 with 3 sites
    // gives 3 workers, and jobs 0 gives 1.
    const int workers = std::clamp(m_options.jobs, 1, std::max(1, int(m_sites.size())));
    {
        std::vector<std::jthread> threads;
        threads.reserve(size_t(workers));
        for (int i = 0; i < workers; ++i)
            threads.emplace_back(work);
    }  // every worker joined here
    return rows;
}
