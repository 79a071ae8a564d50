#pragma once
// A simulated door station started by a kv450ctl test.

#include <gtest/gtest.h>

#include <ostream>

#include "CtlRun.h"
#include "SimulatedDoorStation.h"

// Readable QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

// A station started by the test; kv450ctl reaches it with --port.
class Station {
public:
    explicit Station(const DeviceState& state) : sim(state) {
        QString error;
        started = sim.Start(&error);
        EXPECT_TRUE(started) << error.toStdString();
    }
    CtlRun Run(QStringList args) {
        args.prepend(sim.DevicePath());
        args.prepend(QStringLiteral("--port"));
        return Ctl(args);
    }
    SimulatedDoorStation sim;
    bool started = false;
};
