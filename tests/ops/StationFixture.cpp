/*
 * Runs the ops tests against a simulated door station. StartStation creates the station, points a
 * TRS485CommThread at its device path and waits up to ten seconds for a link and a device type.
 * Runner then gives operations a callable that records each request before passing it to that
 * thread. The destructor stops the thread before the station.
 */
#include "StationFixture.h"

#include <chrono>
#include <thread>

#include "CommThread.h"

OpsStationTest::OpsStationTest() = default;

OpsStationTest::~OpsStationTest() {
    if (m_thread)
        m_thread->Stop();
    if (m_station)
        m_station->Stop();
}

void OpsStationTest::StartStation(const DeviceState& state) {
    m_station = std::make_unique<SimulatedDoorStation>(state);
    QString error;
    ASSERT_TRUE(m_station->Start(&error)) << error.toStdString();
    m_thread = std::make_unique<TRS485CommThread>();
    m_thread->SetDevicePath(m_station->DevicePath());
    m_thread->Start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Both a link and a non-empty device type are required; the frames taken while linking are
    // then cleared, so tests see only their own.
    while (!(m_thread->DeviceLinked() && !m_thread->DeviceType().isEmpty())) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the station never linked";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    m_station->ClearReceivedFrames();
}

CommandRunner OpsStationTest::Runner() {
    return [this](TBaseDeviceCmd& request) {
        // Called before the counter is incremented, so the first request passes 0.
        if (beforeExchange)
            beforeExchange(exchanges);
        ++exchanges;
        sent.push_back({request.CmdCode(), request.CmdData().left(2), request.TimeOutLen(),
                        request.WantReturnData()});
        return m_thread->ExecuteCommand(request);
    };
}
