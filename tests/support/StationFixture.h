#pragma once
// A simulated door station on a pseudo-terminal with a bus link to it.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

#include "ops/BusLink.h"
#include "ops/CommandRunner.h"
#include "ops/OpProgress.h"
#include "sim/DeviceState.h"
#include "sim/SimulatedDoorStation.h"
#include "station/StationParams.h"
#include "support/QStringPrint.h"

class OpsStationTest : public ::testing::Test {
protected:
    OpsStationTest();
    ~OpsStationTest() override;

    // Starts the station with `state` and waits until the link has it.
    void StartStation(const DeviceState& state);
    SimulatedDoorStation& Station() { return *m_link.Simulation(); }
    BusLink& Link() { return m_link; }
    // The exchange through the thread; `beforeExchange`, when set, runs before each exchange
    // with its 0-based number (to change the station mid-operation).
    CommandRunner Runner();
    std::function<void(int)> beforeExchange;
    int exchanges = 0;

    // What each exchange asked for: code, first two payload bytes, time-out, reply wanted.
    struct Sent {
        quint8 code;
        QByteArray head;
        int timeOut;
        bool wantReply;
    };
    std::vector<Sent> sent;

private:
    BusLink m_link;
};

// Records what an operation reports; asks to cancel from the `cancelAtCall`-th progress step on
// (0: never), as a click on Cancel seen during that step would.
class RecordingProgress : public OpProgress {
public:
    void Step(const QString& text) override { steps << text; }
    void SetMaximum(int m) override { maximum = m; }
    void Progress(int n) override {
        position = n < 0 ? position + 1 : n;
        ++progressCalls;
    }
    void Done() override { ++doneCalls; }
    void Stored(UploadPart part) override { stored.push_back(part); }
    bool CancelRequested() override { return cancelAtCall > 0 && progressCalls >= cancelAtCall; }

    int cancelAtCall = 0;
    QStringList steps;
    int maximum = 0;
    int position = -1;
    int progressCalls = 0;
    int doneCalls = 0;
    std::vector<UploadPart> stored;
};
