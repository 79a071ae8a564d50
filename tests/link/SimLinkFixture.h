#pragma once
// Set-up shared by the end-to-end tests: the communication thread on the real serial port
// code against the simulated door station on a pseudo-terminal.

#include "CommThread.h"
#include "InfoCmds.h"
#include "SimulatedDoorStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Polls `condition` until it holds; false when `patience` runs out first.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds patience = std::chrono::seconds(15)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Starts the station with InitialState() and builds a thread on its device path; the thread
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
        thread = std::make_unique<TRS485CommThread>(std::make_unique<TMy485Comm>(), shared);
        thread->SetDevicePath(station->DevicePath());
        thread->SetNewDeviceCallback([this](std::unique_ptr<TDeviceCmd_37_R> model) {
            std::lock_guard lock(mutex);
            models.push_back(model->Modal());
        });
    }
    void TearDown() override {
        if (thread) {
            thread->Stop();
        }
        if (station) {
            station->Stop();
        }
    }

    int ModelCount() {
        std::lock_guard lock(mutex);
        return int(models.size());
    }

    // Starts the thread and waits until the station is linked and announced, and the model
    // reply's acknowledgement has reached the station; then forgets the frames received.
    void StartLinked() {
        thread->Start();
        ASSERT_TRUE(WaitUntil([&] { return ModelCount() == 1 && thread->DeviceLinked(); }))
            << thread->PortError().toStdString();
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

    TCommShared shared;
    std::unique_ptr<SimulatedDoorStation> station;
    std::unique_ptr<TRS485CommThread> thread;
    std::mutex mutex;
    std::vector<QString> models;
};
