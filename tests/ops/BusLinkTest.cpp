// The bus link of a program: the thread it owns, the model check, and why no link came.

#include "link/CommShared.h"
#include "link/InfoCommands.h"
#include "ops/BusLink.h"
#include "sim/SimulatedDoorStation.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

TEST(BusLinkModel, OnlyModelsBeginningWithKV450) {
    const struct {
        const char* model;
        bool valid;
    } cases[] = {{"KV450", true},   {"KV450-V2", true}, {"KV450X", true}, {"KV45", false},
                 {"KV45-0", false}, {"kv450", false},   {"", false},      {" KV450", false}};
    // The model must start with "KV450" exactly: the check is case-sensitive, nothing may come
    // before it, and "KV45" alone is too short.
    for (const auto& c : cases)
        EXPECT_EQ(BusLink::IsValidModel(QString::fromLatin1(c.model)), c.valid) << c.model;
}

TEST(BusLinkThread, NoThreadBeforeStartOneAfterAndNoneAfterStop) {
    CommShared shared;
    BusLink link(shared);
    EXPECT_FALSE(link.Running());
    EXPECT_FALSE(link.DeviceLinked());
    // A port path that does not exist lets the thread run without a station ever linking.
    link.SetPort(1, 9615, QStringLiteral("/nonexistent/ttyKV450"));
    link.Start();
    EXPECT_TRUE(link.Running());
    link.Start();  // a second start keeps the thread
    EXPECT_TRUE(link.Running());
    EXPECT_FALSE(link.DeviceLinked());
    link.Stop();
    EXPECT_FALSE(link.Running());
    EXPECT_FALSE(link.DeviceLinked());
}

TEST(BusLinkThread, ExchangesFailAtOnceWithoutAThread) {
    // This link has neither shared state nor a started thread.
    BusLink link;
    Request31ReadInfo request;
    request.DoPacking();
    // Without a thread, the exchange fails at once as a timeout, yet it is still counted.
    const ExchangeResult result = link.Runner()(request);
    EXPECT_FALSE(result.succeeded);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(link.Exchanges(), 1);
}

TEST(BusLinkThread, SwitchesSetBeforeStartReachTheThread) {
    CommShared shared;
    BusLink link(shared);
    link.SetPort(1, 9615, QStringLiteral("/nonexistent/ttyKV450"));
    link.SetTracing(true);
    link.SetDetectDev(false);
    link.Start();
    // The values set before Start are what the running thread reports.
    EXPECT_TRUE(link.Tracing());
    EXPECT_FALSE(link.DetectDev());
    {
        // DetectDevOff turns detection off for its scope and puts back the value it found when
        // constructed. Setting false inside the scope changes nothing, because false is what it
        // restores.
        DetectDevOff off(link);
        link.SetDetectDev(false);
    }
    EXPECT_FALSE(link.DetectDev()) << "DetectDevOff puts back what it found";
    link.SetDetectDev(true);
    {
        DetectDevOff off(link);
        EXPECT_FALSE(link.DetectDev());
    }
    EXPECT_TRUE(link.DetectDev());
}

// Why no link came, for each way it can fail.
TEST(BusLinkReason, SaysWhyNoStationIsLinked) {
    struct Case {
        const char* name;
        bool startStation;
        const char* model;
        bool silent;
        const char* reasonPart;
    };
    const Case cases[] = {
        {"no such port", false, "", false, "ttyKV450"},
        {"silent station", true, "KV450-SIM", true, "no door station answered"},
        {"wrong model", true, "KV45-B", false, "is a KV45-B, not a KV450"},
    };
    // Each case builds its own shared state and link, so no thread or reason carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommShared shared;
        BusLink link(shared);
        if (c.startStation) {
            DeviceState state = DeviceState::Defaults();
            state.model = c.model;
            QString error;
            ASSERT_TRUE(link.StartSimulation(&error, state, false)) << error.toStdString();
            // With no ready byte, the simulated station never answers. Only this case waits 1500
            // ms instead of 3000 ms.
            if (c.silent)
                link.Simulation()->UpdateFaults([](SimFaults& f) { f.noReadyByte = true; });
        } else {
            link.SetPort(1, 9615, QStringLiteral("/nonexistent/ttyKV450"));
        }
        link.Start();
        QString reason;
        EXPECT_FALSE(link.WaitForLink(c.silent ? 1500ms : 3000ms, &reason));
        EXPECT_TRUE(reason.contains(QLatin1String(c.reasonPart))) << reason.toStdString();
        // The reason handed back by WaitForLink is the same one the link keeps afterwards.
        EXPECT_EQ(reason, link.NoLinkReason());
    }
}

TEST(BusLinkReason, NoReasonOnceLinked) {
    CommShared shared;
    BusLink link(shared);
    QString error;
    ASSERT_TRUE(link.StartSimulation(&error, DeviceState::Defaults(), false));
    link.Start();
    ASSERT_TRUE(link.WaitForLink(15s, &error)) << error.toStdString();
    // Once a station is linked, no reason is kept.
    EXPECT_TRUE(link.NoLinkReason().isEmpty());
    EXPECT_TRUE(link.DeviceLinked());
}

}  // namespace
