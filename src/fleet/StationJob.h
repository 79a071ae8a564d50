#pragma once
// One station's part of a fleet operation, on the calling (worker) thread: its own bus link,
// the identity read and checked against the sites file, the operation, the entries recorded,
// and its row. Used by FleetRunner only.

#include <atomic>

#include "fleet/FleetReport.h"
#include "fleet/FleetRunner.h"
#include "ops/OperationRecorder.h"

struct StationJobContext {
    const Site& site;
    int index = 0;
    FleetOperation operation = FleetOperation::Status;
    const FleetOptions& options;
    const std::atomic<bool>& cancel;
    FleetObserver& observer;      // calls already serialised by the runner
    OperationRecorder& recorder;  // this worker thread's
};

// Never throws: whatever goes wrong is the row's failure.
StationRow RunStationJob(const StationJobContext& context);
