// A station command that says how its run is recorded is recorded once when its operation
// ends, whichever way, through the context's recorder; the command's outcome (its boxes, its
// result) is what it would be without the history.

#include "lang/LanguageTexts.h"
#include "ops/OpCancelled.h"
#include "ops/OpFailure.h"
#include "ops/OperationEntries.h"
#include "support/RecordingPageContext.h"
#include "support/WindowTestSupport.h"
#include "ui/StationCommand.h"

#include <functional>
#include <vector>

namespace {

using Kind = ScriptedPrompter::Kind;

// The shared page context with a history that keeps the entries in memory and a linked station.
class HistoryPageContext : public RecordingPageContext {
public:
    class Entries : public OperationRecorder {
    public:
        // Each entry handed to the recorder is copied into `kept`, so a test can count the entries
        // and inspect them.
        void Record(const OperationEntry& entry) override { kept.push_back(entry); }
        std::vector<OperationEntry> kept;
    };

    // RunStationCommand's records reach `entries` through this override, and LinkedStation
    // supplies the identity stamped on each entry.
    OperationRecorder& Recorder() override { return entries; }
    StationIdentity LinkedStation() const override { return linkedStation; }

    Entries entries;
    StationIdentity linkedStation{QStringLiteral("1217000042"), QStringLiteral("KV450-A"),
                                  QStringLiteral("Harbour View"), QStringLiteral("Block C")};
};

class StationRecordingTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        context.linked = true;
    }
    // A card change recorded as such; `work` is its operation.
    StationCommand Command(std::function<void()> work) {
        StationCommand command;
        command.operation = std::move(work);
        // The run's handledFailure points at the fixture's `stopped`, so a command can leave a
        // failure there without letting an exception escape.
        command.record = CardChangeRunFor(&stopped);
        return command;
    }
    static RecordedRun CardChangeRunFor(const std::exception_ptr* handled) {
        RecordedRun run;
        run.kind = OperationKind::CardsClear;
        // Only a successful run gets this summary; the failure and cancel cases expect their
        // exception's English text as the summary.
        run.describe = [](OperationEntry& entry) {
            if (entry.result == OperationResult::Succeeded)
                entry.summary = QStringLiteral("17 cards cleared");
        };
        run.handledFailure = handled;
        return run;
    }

    HistoryPageContext context;
    std::exception_ptr stopped;
};

TEST_F(StationRecordingTest, EachWayAnOperationEndsIsRecordedOnceWithTheLinkedStation) {
    // The lambdas capture `refused` by reference and throw copies of it, so every case can compare
    // its summary with refused.EnglishText().
    const OpFailure refused(QStringLiteral("APP_CommunicationFailure"));
    const struct Case {
        const char* what;
        std::function<void(std::exception_ptr& stopped)> work;
        OperationResult result;
        QString summary;
        Kind box;
    } cases[] = {
        {"success", [](std::exception_ptr&) {}, OperationResult::Succeeded,
         QStringLiteral("17 cards cleared"), Kind::Info},
        {"failure", [&](std::exception_ptr&) { throw refused; }, OperationResult::Failed,
         refused.EnglishText(), Kind::Error},
        {"cancel", [](std::exception_ptr&) { throw OpCancelled("APP_CardWriteCancelled", 3, 10); },
         OperationResult::PartlyDone, OpCancelled("APP_CardWriteCancelled", 3, 10).EnglishText(),
         Kind::Info},
        {"failure shown in the command's own box",
         [&](std::exception_ptr& stopped) {
             // The stored failure decides the recorded result and summary, while the box shows the
             // command's own text.
             stopped = std::make_exception_ptr(refused);
             ShowErrorAndAbort(QStringLiteral("3 of 10 cards were written."));
         },
         OperationResult::Failed, refused.EnglishText(), Kind::Error},
        // An apply or sync that ran to its end but found the station did not keep a write.
        {"ended, with a failure found by the command itself",
         [&](std::exception_ptr& stopped) { stopped = std::make_exception_ptr(refused); },
         OperationResult::Failed, refused.EnglishText(), Kind::Info},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        context.entries.kept.clear();
        prompter.Clear();
        // Cleared for each case so that a failure stored by an earlier case does not mark the next
        // run as Failed.
        stopped = nullptr;
        StationCommand command = Command([&] { c.work(stopped); });
        // A success key gives the success case its Info box, and the recorded run changes none of
        // these boxes.
        command.successKey = "APP_ClearAccessDataSucc";
        RunStationCommand(context, command);
        // ASSERT, not EXPECT, so front() below is read only when exactly one entry exists.
        ASSERT_EQ(context.entries.kept.size(), 1u);
        const OperationEntry& entry = context.entries.kept.front();
        EXPECT_EQ(entry.operation, OperationKind::CardsClear);
        EXPECT_EQ(entry.result, c.result);
        EXPECT_EQ(entry.summary, c.summary);
        EXPECT_EQ(entry.station, context.linkedStation);
        // The boxes are those of the command alone.
        EXPECT_EQ(prompter.History().size(), 1u);
        EXPECT_EQ(prompter.Count(c.box), 1);
    }
}

TEST_F(StationRecordingTest, NothingIsRecordedWhenTheOperationNeverRanOrStoppedSilently) {
    const struct Case {
        const char* what;
        std::function<void(StationCommand&)> shape;
    } cases[] = {
        {"not recorded", [](StationCommand& c) { c.record.reset(); }},
        {"abandoned before the exchanges",
         [](StationCommand& c) { c.prepare = [] { SilentAbort(); }; }},
        {"no station", [this](StationCommand&) { context.linked = false; }},
        {"abandoned silently", [](StationCommand& c) { c.operation = [] { SilentAbort(); }; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Relinked for each case because the "no station" case leaves the context unlinked.
        context.linked = true;
        context.entries.kept.clear();
        StationCommand command = Command([] {});
        c.shape(command);
        RunStationCommand(context, command);
        EXPECT_TRUE(context.entries.kept.empty());
    }
}

}  // namespace
