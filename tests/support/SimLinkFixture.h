#pragma once
// Set-up shared by the end-to-end tests of the link: the communication thread on the real
// serial port code, through a bus link with its own command cache, against the simulated door
// station on a pseudo-terminal.

#include "link/CommShared.h"
#include "link/InfoCommands.h"
#include "ops/BusLink.h"
#include "sim/SimulatedDoorStation.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

// Starts the station with InitialState() and sets a link's port to its device path; the link
// itself starts in StartLinked.
class SimLinkTest : public ::testing::Test {
protected:
    // A blank station that calls itself "KV450-SIM".
    virtual DeviceState InitialState() const {
        DeviceState state = DeviceState::Blank();
        state.model = "KV450-SIM";
        return state;
    }

    void SetUp() override {
        station = std::make_unique<SimulatedDoorStation>(InitialState());
        QString error;
        ASSERT_TRUE(station->Start(&error)) << error.toStdString();
        link = std::make_unique<BusLink>(shared);
        link->SetPort(1, 9615, station->DevicePath());
        link->SetNewDeviceCallback([this](std::unique_ptr<Reply37Model> model) {
            std::lock_guard lock(mutex);
            models.push_back(model->Model());
        });
    }
    void TearDown() override {
        if (link) {
            link->Stop();
        }
        if (station) {
            station->Stop();
        }
    }

    int ModelCount() {
        std::lock_guard lock(mutex);
        return int(models.size());
    }

    // Starts the link and waits until the station is linked and announced, and the model
    // reply's acknowledgement has reached the station; then forgets the frames received.
    void StartLinked() {
        link->Start();
        ASSERT_TRUE(WaitUntil([&] { return ModelCount() == 1 && link->StationPresent(); }))
            << link->PortError().toStdString();
        // The model reply's acknowledgement reaches the station after the announcement.
        ASSERT_TRUE(WaitUntil([&] {
            for (const QByteArray& frame : station->ReceivedFrames()) {
                if (frame.size() > 1 && quint8(frame.at(1)) == 0xB1) {
                    return true;
                }
            }
            return false;
        }));
        station->ClearReceivedFrames();
    }

    CommShared shared;
    std::unique_ptr<SimulatedDoorStation> station;
    std::unique_ptr<BusLink> link;
    std::mutex mutex;
    std::vector<QString> models;
};
