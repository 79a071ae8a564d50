#pragma once
// A simulated door station started by a kv450ctl test; kv450ctl reaches it with --port.

#include <gtest/gtest.h>

#include <optional>

#include "CtlRun.h"
#include "sim/SimulatedDoorStation.h"

class Station {
public:
    // Starts the station holding `state`; `traceIntervalMs` replaces the simulator's interval
    // of trace frames (0: only the frames the test injects).
    explicit Station(const DeviceState& state, std::optional<int> traceIntervalMs = {})
        : sim(state) {
        if (traceIntervalMs)
            sim.SetTraceInterval(*traceIntervalMs);
        QString error;
        started = sim.Start(&error);
        EXPECT_TRUE(started) << error.toStdString();
    }

    QStringList PortArgs(const QStringList& args) const { return OnPort(sim.DevicePath(), args); }
    CtlRun Run(const QStringList& args) const { return Ctl(PortArgs(args)); }
    // Runs kv450ctl while the station stops answering right after it has answered a request
    // with `code`.
    CtlRun RunFailingAfter(quint8 code, const QStringList& args) {
        sim.UpdateFaults([code](SimFaults& f) { f.quietAfterCode = code; });
        return Run(args);
    }

    SimulatedDoorStation sim;
    bool started = false;
};
