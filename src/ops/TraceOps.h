#pragma once
// Start and stop of the bus trace, and moving the captured records into the trace table,
// without widgets. The Trace page and kv450ctl trace use them; the caller checks that a door
// station is linked before starting.

#include <functional>

#include "ops/CommandRunner.h"
#include "ops/TraceRows.h"

class BusLink;

// What the trace needs of the bus link: the exchange, the `Tracing` switch and the capture list
// (TakeTraceFrames / ClearTraceFrames). Tests may script it.
struct TraceLink {
    CommandRunner run;
    std::function<void(bool on)> setTracing;
    std::function<TraceRecords()> takeFrames;
    std::function<void()> clearFrames;
};
// The trace link of a bus link.
TraceLink BusTraceLink(BusLink& link);

// Receives the records taken from the capture list, in arrival order (the page appends them to
// its table: TraceTableModel::AppendBatch; kv450ctl prints them).
using TraceBatchSink = std::function<void(const TraceRecords& records)>;

constexpr int kStartTraceTimeOutMs = 2000;
constexpr int kStopTraceTimeOutMs = 500;

// Start Trace: 0x90 (2000 ms, no reply; its outcome is not examined), then the capture list is
// emptied and `Tracing` set. The table is not touched: numbering goes on.
void StartTrace(const TraceLink& link);

// Takes everything in the capture list and hands it to the sink (nothing when it is empty).
// Returns how many records were taken. The page's 100 ms timer runs this.
qsizetype DrainTraceFrames(const TraceLink& link, const TraceBatchSink& sink);

// Stop Trace: `Tracing` off before anything is sent, the records still in the capture list
// into the table, 0x92 (500 ms, no reply), the capture list drained once more for a frame
// that was being decoded at the switch, and on success the capture list emptied. Returns
// whether the station acknowledged the stop; false means the page shows APP_StopTraceAgain
// and Stop Trace stays available.
bool StopTrace(const TraceLink& link, const TraceBatchSink& sink);

// The link is gone, so no stop can reach the station: `Tracing` off, the records still in the
// capture list into the table, the capture list emptied. Nothing is sent.
void EndTraceWithoutStop(const TraceLink& link, const TraceBatchSink& sink);
