#pragma once
// A communication thread on a port of the test's choice (the scripted fake port, or the network
// port in front of it) with its own shared state, remembering every model it announced.

#include "link/CommShared.h"
#include "link/CommThread.h"
#include "link/InfoCommands.h"
#include "link/PortFactory.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

class ThreadTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (thread)
            thread->Stop();
    }

    // Builds the thread on `port`, or on the port the factory makes for `settings`; it starts
    // in StartLinked.
    void MakeThread(std::unique_ptr<BytePort> port) {
        Watch(std::make_unique<CommThread>(std::move(port), shared));
    }
    void MakeThread(const PortSettings& settings) {
        Watch(std::make_unique<CommThread>(settings, shared));
    }

    int ModelCount() {
        std::lock_guard lock(mutex);
        return int(models.size());
    }

    // Started, linked and announced.
    void StartLinked() {
        thread->Start();
        ASSERT_TRUE(WaitUntil([&] { return ModelCount() == 1 && thread->DeviceLinked(); }))
            << thread->PortError().toStdString();
    }

    CommShared shared;
    std::unique_ptr<CommThread> thread;
    std::mutex mutex;
    std::vector<QString> models;

private:
    void Watch(std::unique_ptr<CommThread> made) {
        thread = std::move(made);
        thread->SetNewDeviceCallback([this](std::unique_ptr<Reply37Model> model) {
            std::lock_guard lock(mutex);
            models.push_back(model->Model());
        });
    }
};
