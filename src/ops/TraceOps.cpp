/*
 * Drives a trace session through the four TraceLink functions: starting sends 0x90 and then arms
 * capture, draining moves captured records to a sink, and stopping disarms capture before sending
 * 0x92.
 */
#include "ops/TraceOps.h"

#include "link/TraceCommands.h"
#include "ops/BusLink.h"
#include "ops/OpExchange.h"

using ops_detail::Run;

TraceLink BusTraceLink(BusLink& link) {
    // The functions hold a reference to the BusLink, which must outlive the returned TraceLink.
    return {link.Runner(), [&link](bool on) { link.SetTracing(on); },
            [&link] { return link.TakeTraceFrames(); }, [&link] { link.ClearTraceFrames(); }};
}

void StartTrace(const TraceLink& link) {
    Request90StartTrace request;
    Run(link.run, request, kStartTraceTimeOutMs, false);
    // Old captures are discarded before capturing is switched on, so nothing from before this
    // start reaches the sink.
    link.clearFrames();
    link.setTracing(true);
}

qsizetype DrainTraceFrames(const TraceLink& link, const TraceBatchSink& sink) {
    const TraceRecords records = link.takeFrames();
    if (!records.empty() && sink)
        sink(records);
    return qsizetype(records.size());
}

bool StopTrace(const TraceLink& link, const TraceBatchSink& sink) {
    link.setTracing(false);
    DrainTraceFrames(link, sink);
    Request92StopTrace request;
    const bool stopped = Run(link.run, request, kStopTraceTimeOutMs, false).succeeded;
    // Drained again after 0x92 to catch a record finished between the first drain and the reply;
    // the list is emptied only when the stop was acknowledged.
    DrainTraceFrames(link, sink);
    if (stopped)
        link.clearFrames();
    return stopped;
}

void EndTraceWithoutStop(const TraceLink& link, const TraceBatchSink& sink) {
    link.setTracing(false);
    DrainTraceFrames(link, sink);
    link.clearFrames();
}
