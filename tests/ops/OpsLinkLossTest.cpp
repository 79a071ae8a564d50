// A lost link told as such, against the simulated door station whose line is pulled in the
// middle of an operation: for a second and for longer than the exchange's time-out the
// operation rides it out (every result as without the fault); pulled for good, it stops at once
// with "The connection to the door station was lost." and what it had done, and the user codes
// not checked get no row (never an Error row). Then the link of an exchange as the thread
// reports it, for each fault that leaves the link up or takes it down.

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

#include "link/InfoCommands.h"
#include "ops/CardOps.h"
#include "ops/DiagnosticOps.h"
#include "ops/LinkLoss.h"
#include "support/FaultTable.h"
#include "support/StationFixture.h"

namespace {

using Kind = MonitorCheckKind;
using std::chrono::milliseconds;

// The link's own watch, giving up after `cap` at the latest: the line pulled for good need not
// hold the test up for the operations' whole 10 s.
class CappedWatch : public LinkWatch {
public:
    CappedWatch(const LinkWatch& watch, milliseconds cap) : m_watch(watch), m_cap(cap) {}
    bool WaitForLinkBack(milliseconds limit, const std::function<bool()>& giveUp) const override {
        return m_watch.WaitForLinkBack(std::min(limit, m_cap), giveUp);
    }

private:
    const LinkWatch& m_watch;
    milliseconds m_cap;
};

struct Loss {
    const char* name;
    int downMs;  // 0: for good
};
const Loss kLosses[] = {
    {"line pulled for a second", 1000},
    {"line pulled longer than a check's exchange", 4500},
    {"line pulled for good", 0},
};

// What an operation gave: its rows or cards, or the failure it stopped with.
struct Outcome {
    std::vector<MonitorCheckRow> rows;  // the checks: the rows the sink received
    int cards = 0;                      // the restore: the cards the station holds after it
    std::optional<QString> failure;     // the text of the failure it stopped with
    int exchanges = 0;
};

struct Operation {
    const char* name;
    quint8 code;  // the request the line is pulled at
    int skip;     // requests with that code that go through first
    // Runs the operation over `run` and tells what it gave.
    std::function<Outcome(OpsStationTest&, const CommandRunner&)> run;
    QString lostText;  // the failure when the line is pulled for good
};

CardList FileCards(int count) {
    CardList cards;
    for (int i = 0; i < count; ++i)
        cards.emplace_back(QStringLiteral("%1").arg(i % 33, 2, 10, QLatin1Char('0')),
                           QString::number(2000000 + i).rightJustified(8, QLatin1Char('0')));
    return cards;
}

class LinkLossTest : public OpsStationTest {
public:
    // The check over user codes 1 to 8, turning DetectDev as the Debug page does.
    Outcome Check(Kind kind, const CommandRunner& run) {
        Outcome outcome;
        RecordingProgress progress;
        try {
            RunMonitorCheck(
                run, kind, 1, 8, {}, progress, [this](bool on) { Link().SetDetectDev(on); },
                [&](const MonitorCheckRow& row) { outcome.rows.push_back(row); });
        } catch (const Failure& failure) {
            outcome.failure = failure.Text();
        }
        return outcome;
    }
    Outcome Restore(const CommandRunner& run) {
        Outcome outcome;
        RecordingProgress progress;
        try {
            RestoreCards(run, FileCards(40), progress);
        } catch (const CardBatchFailure& failure) {
            outcome.failure = failure.WrittenText();
        } catch (const Failure& failure) {
            outcome.failure = failure.Text();
        }
        outcome.cards = Station().State().CardCount();
        return outcome;
    }
};

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> ops = {
        {"online check", 0x95, 2,
         [](OpsStationTest& t, const CommandRunner& run) {
             return static_cast<LinkLossTest&>(t).Check(Kind::OnlineCheck, run);
         },
         "The connection to the door station was lost. 2 of 8 user codes were checked; the "
         "others were not checked."},
        {"diagnose", 0x97, 2,
         [](OpsStationTest& t, const CommandRunner& run) {
             return static_cast<LinkLossTest&>(t).Check(Kind::Diagnose, run);
         },
         "The connection to the door station was lost. 2 of 8 user codes were checked; the "
         "others were not checked."},
        // 40 cards in three frames; the line goes at the second.
        {"card restore", 0xC4, 1,
         [](OpsStationTest& t, const CommandRunner& run) {
             return static_cast<LinkLossTest&>(t).Restore(run);
         },
         "The connection to the door station was lost.\n15 of 40 cards were written and "
         "confirmed.\nHow many cards the door station now holds could not be read."},
    };
    return ops;
}

TEST_F(LinkLossTest, APulledLineIsRiddenOutOrStopsTheOperationWithoutBlamingTheMonitors) {
    StartStation(DeviceState::Defaults());
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.name);
        // What the operation gives with the line left alone (user code 7 of the default
        // station: its answer cannot be read, an Error row that is the station's word).
        const Outcome plain = op.run(*this, Link().Runner());
        ASSERT_FALSE(plain.failure) << plain.failure->toStdString();

        for (const Loss& loss : kLosses) {
            SCOPED_TRACE(loss.name);
            Station().UpdateFaults([&](SimFaults& f) {
                f.hangUpOnCode = op.code;
                f.hangUpSkip = op.skip;
                f.hangUpForMs = loss.downMs;
            });
            const CappedWatch capped(Link(), milliseconds(1000));
            int exchanges = 0;
            const CommandRunner counted(
                [&, run = Link().Runner()](DeviceCommand& request) {
                    ++exchanges;
                    return run(request);
                },
                loss.downMs > 0 ? static_cast<const LinkWatch*>(&Link()) : &capped);
            const Outcome outcome = op.run(*this, counted);

            if (loss.downMs > 0) {
                EXPECT_FALSE(outcome.failure) << outcome.failure->toStdString();
                EXPECT_EQ(outcome.rows, plain.rows);
                EXPECT_EQ(outcome.cards, plain.cards);
            } else {
                EXPECT_EQ(outcome.failure.value_or(QString()), op.lostText);
                // Stopped at once: nothing asked after the exchange the line went at.
                ASSERT_EQ(outcome.rows.size(), plain.rows.empty() ? 0u : size_t(op.skip));
                for (size_t i = 0; i < outcome.rows.size(); ++i)
                    EXPECT_EQ(outcome.rows[i], plain.rows[i]);
                EXPECT_LE(exchanges, op.skip + 2) << "the operation went on past the lost link";
            }
            EXPECT_TRUE(Link().DetectDev());

            // The line back for the next case.
            Station().ClearFaults();
            if (!Station().LineUp()) {
                ASSERT_TRUE(Station().Reconnect());
            }
            QString error;
            ASSERT_TRUE(Link().WaitForLink(std::chrono::seconds(15), &error, true))
                << error.toStdString();
        }
    }
}

// The thread's word on an exchange that failed: the link lost (the port closed, the station
// not answering its polls) or not (the station answered, or heard nothing of the command).
TEST_F(LinkLossTest, AFailedExchangeSaysWhetherTheLinkWasLost) {
    StartStation(DeviceState::Defaults());
    const struct {
        Fault fault;
        bool linkLost;
    } cases[] = {{Fault::RefusedAck, false},   {Fault::DroppedAcksAll, false},
                 {Fault::MissingReply, false}, {Fault::CorruptedChecksum, false},
                 {Fault::NoReadyByte, true},   {Fault::HangUp, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(FaultName(c.fault));
        for (bool detectDev : {true, false}) {
            SCOPED_TRACE(detectDev ? "DetectDev on" : "DetectDev off");
            const DetectDevOff off(Link());
            Link().SetDetectDev(detectDev);
            Station().SetFaults(FaultFor(c.fault, 0x31, 2000));
            Request31ReadInfo request;
            request.SetTimeOutLen(2000);
            request.SetWantReturnData(true);
            request.DoPacking();
            const ExchangeResult result = Link().Runner()(request);
            EXPECT_FALSE(result.succeeded);
            EXPECT_EQ(result.linkLost, c.linkLost);

            Station().ClearFaults();
            if (!Station().LineUp()) {
                ASSERT_TRUE(Station().Reconnect());
            }
            Link().SetDetectDev(true);
            ASSERT_TRUE(Link().WaitForLink(std::chrono::seconds(15), nullptr, true));
        }
    }
}

}  // namespace
