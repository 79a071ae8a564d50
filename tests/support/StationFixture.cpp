/*
 * Starts the simulated station behind the fixture's bus link and wraps the link's command runner,
 * so that each exchange is counted and recorded in `sent` before the real exchange runs.
 */
#include "support/StationFixture.h"

#include <chrono>

OpsStationTest::OpsStationTest() = default;

OpsStationTest::~OpsStationTest() = default;

void OpsStationTest::StartStation(const DeviceState& state) {
    QString error;
    ASSERT_TRUE(m_link.StartSimulation(&error, state, false)) << error.toStdString();
    m_link.Start();
    ASSERT_TRUE(m_link.WaitForLink(std::chrono::seconds(10), &error, true)) << error.toStdString();
    Station().ClearReceivedFrames();
}

CommandRunner OpsStationTest::Runner() {
    return [this, run = m_link.Runner()](DeviceCommand& request) {
        // The hook sees the count before it is incremented, so the first exchange is number 0.
        if (beforeExchange)
            beforeExchange(exchanges);
        ++exchanges;
        sent.push_back({request.CmdCode(), request.CmdData().left(2), request.TimeOutLen(),
                        request.WantReturnData()});
        return run(request);
    };
}
