#pragma once
// Simulated door stations on 127.0.0.1, each behind its own listener (raw TCP) as a serial
// device server would offer it, and the archive of a test in a folder of its own.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "archive/Archive.h"
#include "fleet/FleetRunner.h"
#include "sim/DeviceState.h"
#include "sim/SimulatedDoorStation.h"
#include "sim/StationListener.h"
#include "support/CoreApplication.h"

struct NetStation {
    std::unique_ptr<SimulatedDoorStation> station;
    std::unique_ptr<StationListener> listener;

    // Starts a station with `state` (its serial number `serial`) and its listener.
    static std::unique_ptr<NetStation> Start(const QByteArray& serial,
                                             DeviceState state = DeviceState::Defaults()) {
        auto net = std::make_unique<NetStation>();
        state.serial = serial;
        net->station = std::make_unique<SimulatedDoorStation>(state);
        QString error;
        EXPECT_TRUE(net->station->Start(&error)) << error.toStdString();
        net->listener = std::make_unique<StationListener>(net->station->DevicePath(),
                                                          StationListener::Mode::RawTcp);
        EXPECT_TRUE(net->listener->Listen(QStringLiteral("127.0.0.1:0"), &error))
            << error.toStdString();
        return net;
    }
    QString Address() const { return listener->Address(); }
    ~NetStation() {
        listener.reset();
        if (station)
            station->Stop();
    }
};

// Records every row as it finishes (calls come one at a time).
class RowRecorder : public FleetObserver {
public:
    void StationFinished(int index, const StationRow& row) override {
        finished.emplace_back(index, row.outcome);
    }
    void Warning(const QString& text) override { warnings << text; }
    std::vector<std::pair<int, StationOutcome>> finished;
    QStringList warnings;
};

class FleetArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        ASSERT_TRUE(m_dir.isValid());
        location.filePath = m_dir.filePath(QStringLiteral("archive.sqlite"));
    }
    QString Folder(const QString& name) const { return m_dir.filePath(name); }
    FleetOptions Options(int jobs = 8) const {
        FleetOptions options;
        options.jobs = jobs;
        options.archive = location;
        options.linkWait = std::chrono::seconds(3);
        return options;
    }
    // The archive's entries of one station (all when `serial` is empty).
    std::vector<ArchiveListing> Entries(const QString& serial = {}) const {
        const std::unique_ptr<Archive> archive = Archive::Open(location);
        return archive->List(serial);
    }

    ArchiveLocation location;

private:
    QTemporaryDir m_dir;
};
