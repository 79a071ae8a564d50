// The soak: thousands of exchanges through a bus link and its thread against the simulated
// door station, with random faults on the station and the line pulled and plugged back now and
// then. Every exchange must end within its deadline, a failure must be reported as one (and a
// success must carry the right reply), the link must come back after every return, and the
// traffic log and the memory must stay bounded. The figures are printed at the end.
//
// KV450_SOAK_EXCHANGES sets the number of exchanges (the sanitizer runs use 10000; the regular
// suite runs fewer to stay quick); KV450_SOAK_SEED replaces the fixed random seed.

#include "link/CommShared.h"
#include "link/InfoCommands.h"
#include "ops/BusLink.h"
#include "ops/OpExchange.h"
#include "sim/SimulatedDoorStation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// From the sanitizer runtime (gcc ships no header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kDefaultExchanges = 1000;
constexpr unsigned kDefaultSeed = 450016;
constexpr auto kLinkPatience = 15s;
// Beyond the caller's own deadline (time-out + grace): room for a loaded or instrumented run.
// An exchange still running after that is stuck.
constexpr auto kDeadlineSlack = 3s;

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    return std::max(1, std::atoi(text));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The heap in use, in KiB: under a sanitizer the resident memory also holds freed blocks kept
// in quarantine (up to 256 MiB), so the allocator's own count is taken.
constexpr const char* kMemoryMeasure = "heap in use";
constexpr long kMemorySlackKiB = 4 * 1024;
long MemoryKiB() {
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
}
#else
// Resident memory of this process, in KiB.
constexpr const char* kMemoryMeasure = "resident memory";
constexpr long kMemorySlackKiB = 32 * 1024;
long MemoryKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    return fields.size() > 1 ? fields.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}
#endif

// What the station is made to do for one exchange. `outcome` says what the exchange must
// give: kSucceeds, kFails, or kEither (noise; unanswered polls, which drop the link only after
// a few link checks; the line pulled while the exchange runs).
enum Kind {
    kClean,
    kDropSomeAcks,
    kDropAllAcks,
    kRefuseAck,
    kNoReply,
    kBadChecksum,
    kNoise,
    kLateButInTime,
    kTooLate,
    kNoReadyByte,
    kLineDown,
    kHangUpMidExchange,
    kKindCount
};
enum Outcome { kSucceeds, kFails, kEither };

struct KindInfo {
    const char* name;
    int weight;  // per mille
    Outcome outcome;
};

constexpr std::array<KindInfo, kKindCount> kKinds = {{
    {"clean", 0, kSucceeds},  // the rest of the thousand
    {"acknowledgement dropped 1-2 times", 15, kSucceeds},
    {"acknowledgements all dropped", 6, kFails},
    {"acknowledgement refused", 6, kFails},
    {"no reply", 10, kFails},
    {"corrupted checksum", 10, kFails},
    {"noise after frames", 15, kEither},
    {"reply late, within the time-out", 10, kSucceeds},
    {"reply later than the time-out", 8, kFails},
    {"no ready byte", 4, kEither},
    {"line down (hang-up and return)", 5, kFails},
    {"hang-up mid-exchange and return", 5, kEither},
}};

constexpr int kShortTimeOutMs = 150;
constexpr int kNormalTimeOutMs = 1000;

class Soak : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceState state = DeviceState::Defaults();
        state.model = "KV450-SOAK";
        for (int address = 1; address <= 32; ++address)
            state.Name(address).clear();
        state.Name(1) = "[101]Soak";
        QString error;
        link.SetPort(1, 9615, QString());
        ASSERT_TRUE(link.StartSimulation(&error, state, false)) << error.toStdString();
        link.Start();
        ASSERT_TRUE(link.WaitForLink(kLinkPatience, &error)) << error.toStdString();
    }
    void TearDown() override { link.Stop(); }

    SimulatedDoorStation& Station() { return *link.Simulation(); }

    // Sets up the station for `kind`; returns the time-out of the exchange.
    int Arrange(Kind kind, std::mt19937& random) {
        SimFaults faults;
        int timeOut = kNormalTimeOutMs;
        switch (kind) {
            case kDropSomeAcks:
                faults.dropAcks = std::uniform_int_distribution<int>(1, 2)(random);
                break;
            case kDropAllAcks:
                faults.dropAcks = 1000;
                break;
            case kRefuseAck:
                faults.refuseAck = true;
                break;
            case kNoReply:
                faults.noReply = true;
                timeOut = kShortTimeOutMs;
                break;
            case kBadChecksum:
                faults.corruptChecksum = true;
                timeOut = kShortTimeOutMs;
                break;
            case kNoise:
                faults.noiseBytes = std::uniform_int_distribution<int>(1, 8)(random);
                break;
            case kLateButInTime:
                faults.replyDelayMs = 50;
                break;
            case kTooLate:
                faults.replyDelayMs = kShortTimeOutMs + 300;
                timeOut = kShortTimeOutMs;
                break;
            case kNoReadyByte:
                faults.noReadyByte = true;
                timeOut = kShortTimeOutMs;
                break;
            case kLineDown:
                Station().HangUp();
                timeOut = kShortTimeOutMs;
                break;
            case kHangUpMidExchange:
                // The reply waits a little, so the line is often pulled while it is awaited.
                faults.replyDelayMs = 30;
                break;
            default:
                break;
        }
        Station().SetFaults(faults);
        return timeOut;
    }

    // One exchange the way every operation makes it; true when it gave the right reply,
    // false when it failed as an OpFailure. A success with a wrong reply fails the test.
    bool Exchange(int which, int timeOut) {
        const CommandRunner run = link.Runner();
        try {
            switch (which) {
                case 0: {
                    Request37ReadModel request;
                    const auto reply =
                        ops_detail::AskOrFail<Reply37Model>(run, request, timeOut, "soak");
                    EXPECT_EQ(reply->Model(), QStringLiteral("KV450-SOAK"));
                    break;
                }
                case 1: {
                    Request31ReadInfo request;
                    const auto reply =
                        ops_detail::AskOrFail<Reply31Info>(run, request, timeOut, "soak");
                    EXPECT_EQ(reply->Model(), QStringLiteral("KV450-SOAK"));
                    break;
                }
                default: {
                    Request34ReadNameIndex request;
                    const auto reply =
                        ops_detail::AskOrFail<Reply34NameIndex>(run, request, timeOut, "soak");
                    EXPECT_TRUE(reply->HasNameEntry(1));
                    EXPECT_FALSE(reply->HasNameEntry(2));
                    break;
                }
            }
        } catch (const OpFailure& failure) {
            EXPECT_EQ(failure.LanguageKey(), QStringLiteral("soak"));
            return false;
        }
        return true;
    }

    // Undoes what Arrange did to the station and waits for the link: every return must bring
    // it back.
    void Restore(Kind kind) {
        Station().ClearFaults();
        if (kind == kLineDown || kind == kHangUpMidExchange) {
            QString error;
            ASSERT_TRUE(Station().Reconnect(&error)) << error.toStdString();
        }
        if (!link.DeviceLinked()) {
            ++linkReturns;
            QString reason;
            ASSERT_TRUE(link.WaitForLink(kLinkPatience, &reason))
                << "the link did not come back: " << reason.toStdString();
        }
    }

    // Takes the log (it fills up to its bound between checkpoints) and notes its size; the
    // station's record of what it received goes too (it is the test's, not the link's).
    void CheckLog() {
        Station().ClearReceivedFrames();
        const QStringList lines = link.TakeLogLines();
        EXPECT_LE(lines.size(), CommShared::kMaxLogLines);
        peakLogLines = std::max(peakLogLines, int(lines.size()));
    }

    CommShared shared;
    BusLink link{shared};
    int linkReturns = 0;
    int peakLogLines = 0;
};

Kind Draw(std::mt19937& random) {
    int roll = std::uniform_int_distribution<int>(0, 999)(random);
    for (int k = kClean + 1; k < kKindCount; ++k) {
        if (roll < kKinds[k].weight)
            return Kind(k);
        roll -= kKinds[k].weight;
    }
    return kClean;
}

TEST_F(Soak, ExchangesWithRandomFaultsAndHangUps) {
    const int total = EnvInt("KV450_SOAK_EXCHANGES", kDefaultExchanges);
    const unsigned seed = unsigned(EnvInt("KV450_SOAK_SEED", int(kDefaultSeed)));
    std::printf("soak: %d exchanges, seed %u (KV450_SOAK_EXCHANGES, KV450_SOAK_SEED)\n", total,
                seed);
    std::fflush(stdout);
    std::mt19937 random(seed);

    std::array<int, kKindCount> drawn{};
    std::array<int, kKindCount> succeeded{};
    int successes = 0;
    int failures = 0;
    long quarterKiB = 0;
    const auto started = Clock::now();

    for (int n = 1; n <= total; ++n) {
        const Kind kind = Draw(random);
        const int which = std::uniform_int_distribution<int>(0, 2)(random);
        const int timeOut = Arrange(kind, random);
        std::thread puller;
        if (kind == kHangUpMidExchange) {
            const auto after =
                std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 50)(random));
            puller = std::thread([this, after] {
                std::this_thread::sleep_for(after);
                Station().HangUp();
            });
        }
        const auto begun = Clock::now();
        const bool ok = Exchange(which, timeOut);
        const auto took = Clock::now() - begun;
        if (puller.joinable())
            puller.join();

        ++drawn[kind];
        succeeded[kind] += ok ? 1 : 0;
        (ok ? successes : failures) += 1;
        const auto deadline = std::chrono::milliseconds(timeOut + CommShared::kCallerGraceMs);
        ASSERT_LE(took, deadline + kDeadlineSlack)
            << "exchange " << n << " (" << kKinds[kind].name << ") did not end by its deadline";
        if (kKinds[kind].outcome != kEither) {
            ASSERT_EQ(ok, kKinds[kind].outcome == kSucceeds)
                << "exchange " << n << " (" << kKinds[kind].name << ", request " << which << ")";
        }
        Restore(kind);
        if (HasFatalFailure())
            return;

        if (n % std::max(1, total / 4) == 0) {
            CheckLog();
            if (quarterKiB == 0)
                quarterKiB = MemoryKiB();
        }
    }
    CheckLog();
    const long endKiB = MemoryKiB();
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    std::printf("soak: %d exchanges in %.1f s: %d succeeded, %d failed\n", total, seconds,
                successes, failures);
    for (int k = 0; k < kKindCount; ++k)
        std::printf("soak:   %-36s %6d (%d succeeded)\n", kKinds[k].name, drawn[k], succeeded[k]);
    std::printf("soak: hang-ups %d, link returns awaited %d, peak log lines %d (bound %d)\n",
                drawn[kLineDown] + drawn[kHangUpMidExchange], linkReturns, peakLogLines,
                CommShared::kMaxLogLines);
    std::printf("soak: %s %ld KiB at a quarter, %ld KiB at the end\n", kMemoryMeasure, quarterKiB,
                endKiB);
    std::fflush(stdout);

    EXPECT_EQ(successes + failures, total);
    EXPECT_EQ(link.Exchanges(), total);
    // Coarse: three quarters of the run may not add more than the first quarter took in all
    // (the allocator keeps some freed memory).
    EXPECT_LE(endKiB, 2 * quarterKiB + kMemorySlackKiB);
}

}  // namespace
