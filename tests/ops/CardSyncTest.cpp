// The card sync against the simulated door station: only the differences go out (0xC3 and
// 0xC4 frames, never 0xC2), the master cards only when asked, the count limit checked before
// anything is written, and a station that keeps its old cards fails the read-back.

#include <map>

#include "ops/CardOps.h"
#include "ops/CardSync.h"
#include "ops/OpFailure.h"
#include "support/StationFixture.h"

namespace {

// Card numbers run from first upwards, and user codes cycle from 1 to 32: the 33rd card (i = 32)
// gets code 1 again. The master cards are fixed numbers that the tests compare against.
DeviceState WithCards(int count, qint64 first = 3000000) {
    DeviceState s = DeviceState::Blank();
    for (int i = 0; i < count; ++i)
        s.AddCard(first + i, (i % 32) + 1);
    s.masterCardAdd = 11111111;
    s.masterCardDel = 22222222;
    return s;
}

// The station's cards as a card list (what a card file of them holds).
CardHolding AsList(const DeviceState& state) {
    // User codes are padded to two digits ("07"), and every card number, the masters included,
    // goes through SimCardText.
    CardHolding list{{}, SimCardText(state.masterCardAdd), SimCardText(state.masterCardDel)};
    for (const auto& [cardNo, userCode] : state.Cards())
        list.cards.emplace_back(QStringLiteral("%1").arg(userCode, 2, 10, QLatin1Char('0')),
                                SimCardText(cardNo));
    return list;
}

// The requests the station received, counted by code.
std::map<int, int> CardFrames(const SimulatedDoorStation& station) {
    std::map<int, int> counts;
    for (const QByteArray& frame : station.ReceivedRequests())
        ++counts[quint8(frame.at(1))];
    return counts;
}

int WriteFrames(const SimulatedDoorStation& station) {
    int writes = 0;
    for (const auto& [code, count] : CardFrames(station)) {
        // Codes 0xC2 to 0xC7 count as card writes; reads fall outside this range.
        if (code >= 0xC2 && code <= 0xC7)
            writes += count;
    }
    return writes;
}

class CardSyncTest : public OpsStationTest {
protected:
    CardSyncResult Sync(const CardHolding& list, bool masters) {
        NoProgress quiet;
        // The plan is kept in the fixture, so tests can inspect it after the sync. The frames
        // received during the read are cleared before executing.
        plan = PlanCardSync(ReadStationCards(Runner(), quiet), list, masters);
        Station().ClearReceivedFrames();
        return ExecuteCardSync(Runner(), plan, quiet);
    }
    CardSyncPlan plan;
};

}  // namespace

TEST_F(CardSyncTest, SendsOnlyTheDifferencesInFullFrames) {
    const DeviceState state = WithCards(40);
    StartStation(state);
    CardHolding list = AsList(state);
    // 25 removed (21 + 4 a frame), 16 added and 3 user codes changed (15 + 4 a frame).
    list.cards.erase(list.cards.begin(), list.cards.begin() + 25);
    // The 16 new cards and the 3 changed user codes make 19 adds (checked below), so a changed
    // user code goes out as an add in 0xC4. The count after the sync is 40 - 25 + 16 = 31.
    for (int i = 0; i < 16; ++i)
        list.cards.emplace_back("07", SimCardText(5000000 + i));
    for (int i = 0; i < 3; ++i)
        list.cards[size_t(i)].SetUserCode("00");

    const CardSyncResult result = Sync(list, false);
    const std::map<int, int> frames = CardFrames(Station());
    // No 0xC2 frame is sent, and no master-card frame (0xC5 to 0xC7) either, since masters is
    // false.
    EXPECT_EQ(frames.count(0xC2), 0u);
    EXPECT_EQ(frames.at(0xC3), 2);
    EXPECT_EQ(frames.at(0xC4), 2);
    EXPECT_EQ(frames.count(0xC5) + frames.count(0xC6) + frames.count(0xC7), 0u);
    EXPECT_EQ(result.removed, 25);
    EXPECT_EQ(result.added, 19);
    EXPECT_TRUE(result.Verified());
    EXPECT_TRUE(CompareCards(AsList(Station().State()), list).SameCards());
    EXPECT_EQ(Station().State().CardCount(), 31);
}

TEST_F(CardSyncTest, MasterCardsOnlyWhenAsked) {
    const DeviceState state = WithCards(3);
    StartStation(state);
    CardHolding list = AsList(state);
    list.masterAdd = "03333333";

    CardSyncResult result = Sync(list, false);
    // With masters off, a different master card is no difference at all.
    EXPECT_TRUE(plan.WritesNothing());
    EXPECT_EQ(WriteFrames(Station()), 0);
    EXPECT_TRUE(result.Verified());  // the master cards take no part
    EXPECT_EQ(Station().State().masterCardAdd, 11111111);

    result = Sync(list, true);
    EXPECT_EQ(CardFrames(Station())[0xC5], 1);
    // Only the add master changed, so only 0xC5 goes out.
    EXPECT_EQ(CardFrames(Station()).count(0xC6), 0u);  // the same on both sides
    EXPECT_EQ(result.mastersWritten, 1);
    EXPECT_TRUE(result.Verified());
    // The text "03333333" is stored as the number 3333333.
    EXPECT_EQ(Station().State().masterCardAdd, 3333333);
}

TEST_F(CardSyncTest, MoreThanAThousandCardsAreRefusedBeforeAnythingIsWritten) {
    const DeviceState state = WithCards(1000);
    StartStation(state);
    CardHolding list = AsList(state);
    list.cards.emplace_back("01", "09000001");
    try {
        Sync(list, false);
        ADD_FAILURE() << "synced";
    } catch (const OpFailure& failure) {
        EXPECT_EQ(failure.LanguageKey(), "APP_MaxCardError");
        // The refusal names the count the list would reach: 1000 + 1 = 1001.
        EXPECT_TRUE(failure.Text().contains("1001")) << failure.Text().toStdString();
    }
    EXPECT_EQ(WriteFrames(Station()), 0);

    // One removed for the one added: the count stays at 1000.
    list.cards.erase(list.cards.begin());
    // Exactly 1000 cards is accepted.
    const CardSyncResult result = Sync(list, false);
    EXPECT_TRUE(result.Verified());
    EXPECT_EQ(Station().State().CardCount(), 1000);
}

TEST_F(CardSyncTest, CardsTheStationCannotTakeAreRefusedBeforeAnythingIsWritten) {
    const DeviceState state = WithCards(5);
    StartStation(state);
    CardHolding list = AsList(state);
    list.cards.erase(list.cards.begin());
    list.cards.emplace_back("40", "09000001");  // no such user code
    // The plan also holds a removal, yet the whole sync is refused and none of it is written.
    EXPECT_THROW(Sync(list, false), OpFailure);
    EXPECT_EQ(WriteFrames(Station()), 0);
    EXPECT_EQ(Station().State().CardCount(), 5);
}

TEST_F(CardSyncTest, AStationThatKeepsItsOldCardsFailsTheReadBack) {
    struct Case {
        const char* what;
        int keepOld;
        QStringList failures;
    };
    const Case cases[] = {
        {"adds kept out",
         0xC4,
         {"card 09000001: not on the station after adding it",
          "card 03000001: the station holds user code 02 after writing 05"}},
        {"removals kept out", 0xC3, {"card 03000000: still on the station after removing it"}},
    };
    const DeviceState state = WithCards(4);
    StartStation(state);
    CardHolding list = AsList(state);
    // The first card (03000000) is removed. The next one (03000001, user code 2) is changed to 05,
    // and 09000001 is added.
    list.cards.erase(list.cards.begin());
    list.cards.front().SetUserCode("05");
    list.cards.emplace_back("01", "09000001");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The state is reset for each case. Each case sets its own keepOldCode, replacing the
        // previous one.
        Station().SetState(state);
        Station().UpdateFaults([&](SimFaults& f) { f.keepOldCode = c.keepOld; });
        const CardSyncResult result = Sync(list, false);
        EXPECT_FALSE(result.Verified());
        EXPECT_EQ(CardSyncFailureLines(plan, result), c.failures);
        // Even when the read-back fails, no 0xC2 frame is sent.
        EXPECT_EQ(CardFrames(Station()).count(0xC2), 0u);
    }
}
