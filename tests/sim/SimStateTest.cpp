// Card memory rules, the JSON form of the state, and kv450sim's console commands.

#include "sim/SimConsole.h"
#include "sim/SimulatedDoorStation.h"
#include "sim/StateJson.h"
#include "support/RawPeer.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An add goes into the slot after the last used one, even when an earlier slot was deleted.
// Re-adding a stored card changes only its user code. Adding kNoCard reports true but stores
// nothing. Trace: slots 0–2 are used (0 deleted), so kCardSlots − 3 more adds reach the end. Card
// 5000 then takes deleted slot 0, giving 2 + (kCardSlots − 3) + 1 = kCardSlots cards, and the next
// add fails.
TEST(SimCardMemory, SlotsAreKeptInPlace) {
    DeviceState s = DeviceState::Blank();
    EXPECT_TRUE(s.AddCard(1, 1));
    EXPECT_TRUE(s.AddCard(2, 2));
    EXPECT_TRUE(s.DeleteCard(1));
    EXPECT_FALSE(s.DeleteCard(99));
    EXPECT_TRUE(s.AddCard(3, 3));  // after the last used slot, not into the deleted one
    EXPECT_TRUE(s.AddCard(2, 7));  // a stored card only changes its user code
    EXPECT_TRUE(s.AddCard(DeviceState::kNoCard, 1));  // "no card" is never stored
    EXPECT_EQ(s.cardSlots[0].kind, SimCardSlot::Kind::Deleted);
    EXPECT_EQ(s.Cards(), (std::vector<std::pair<qint64, int>>{{2, 7}, {3, 3}}));

    for (int i = 0; i < DeviceState::kCardSlots - 3; ++i)
        ASSERT_TRUE(s.AddCard(100 + i, 1));
    EXPECT_TRUE(s.AddCard(5000, 1));   // the end is reached: the deleted slot is reused
    EXPECT_FALSE(s.AddCard(5001, 1));  // full
    EXPECT_EQ(s.CardCount(), DeviceState::kCardSlots);
}

// The state is changed away from the defaults in many fields, including a deleted slot, a silent
// monitor and a button-map byte. Equality after the JSON object and after a file round trip shows
// every one is carried.
TEST(SimStateJson, RoundTripKeepsEverything) {
    DeviceState s = DeviceState::Defaults();
    s.paramVersion = '0';
    s.params.talkTime = 120;
    s.DeleteCard(12346);
    s.swipedCard = 4242;
    s.masterCardDel = DeviceState::kNoCard;
    s.Monitor(32) = SimMonitor{true, 1023, 0};
    s.Monitor(31) = SimMonitor{false, 0, 0, SimMonitorAnswer::Silent};
    s.Name(32) = "[9999]Zed";
    s.buttonMap[31] = 0x3F;
    s.tracing = true;
    s.updateAllCount = 3;

    const QJsonObject json = StateToJson(s);
    DeviceState back = DeviceState::Blank();
    QString error;
    ASSERT_TRUE(StateFromJson(json, back, &error)) << error.toStdString();
    EXPECT_EQ(back, s);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("state.json"));
    ASSERT_TRUE(SaveStateFile(s, file, &error));
    DeviceState loaded = DeviceState::Blank();
    ASSERT_TRUE(LoadStateFile(file, loaded, &error)) << error.toStdString();
    EXPECT_EQ(loaded, s);
}

// A partial object changes only the keys it names, and every other field keeps its Defaults value.
// The card text "00000077" is read as 77.
TEST(SimStateJson, PartialFilesAndBadValues) {
    DeviceState s = DeviceState::Defaults();
    QString error;
    ASSERT_TRUE(StateFromJson(QJsonDocument::fromJson(R"({"model": "KV450-X",
        "cards": [{"card": "00000077", "userCode": 4}]})")
                                  .object(),
                              s, &error));
    EXPECT_EQ(s.model, QByteArray("KV450-X"));
    EXPECT_EQ(s.Cards(), (std::vector<std::pair<qint64, int>>{{77, 4}}));
    EXPECT_EQ(s.projectName, DeviceState::Defaults().projectName);  // untouched

    const char* bad[] = {
        R"({"params": {"MonTime": "thirty"}})",
        R"({"params": {"UnlockTime": 100}})",
        R"({"model": "far too long a model"})",
        R"({"cards": [{"card": "12x"}]})",
        R"({"cards": [{"userCode": 1}]})",
        R"({"monitors": [{"address": 33}]})",
        R"({"monitors": [{"address": 3, "answer": "loud"}]})",
        R"({"buttonMap": "FFFF"})",
        R"({"paramVersion": "2"})",
        R"({"haveAccess": "yes"})",
        R"({"masterCardAdd": "123456789"})",
    };
    // For each bad document the call must fail, set an error and leave `s` equal to `before`. So
    // every value is checked before any field is assigned.
    const DeviceState before = s;
    for (const char* text : bad) {
        EXPECT_FALSE(StateFromJson(QJsonDocument::fromJson(text).object(), s, &error)) << text;
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(s, before) << text;
    }
    // A missing file fails to load.
    EXPECT_FALSE(LoadStateFile(QStringLiteral("/nonexistent/state.json"), s, &error));
}

// Each console line is checked for ok or refused. Refused lines must leave nothing behind: the
// final Faults equal exactly the accepted fault lines, and TalkTime stays 90 after the 256 was
// refused.
TEST(SimConsole, Commands) {
    SimulatedDoorStation station(DeviceState::Blank());  // not started: state and faults only
    const struct {
        const char* line;
        bool ok;
    } rows[] = {
        {"swipe 00012345", true},
        {"swipe 12x", false},
        {"model KV450-Z", true},
        {"fault drop-acks 2", true},
        {"fault noise 3", true},
        {"fault refuse-cards", true},
        {"fault reply-delay x", false},
        {"fault quiet-after 36", true},
        {"fault quiet-after 1G0", false},
        {"fault hangup-on 97 3 1000", true},
        {"fault hangup-on 97 3 1000 9", false},
        {"fault hangup-on 97 x", false},
        {"fault nonsense", false},
        {"param TalkTime 90", true},
        {"param ringnum 3", true},
        {"param TalkTime 256", false},
        {"param Volume 3", false},
        {"name 5 [0102]Brown", true},
        {"name 1", true},
        {"name 33 [9]X", false},
        {"name 2 [0101]A name far too long", false},
        {"project Quayside Court", true},
        {"block Block Z", true},
        {"bogus", false},
        {"help", true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RunConsoleCommand(station, QString::fromLatin1(row.line), {}).ok, row.ok)
            << row.line;
    }
    EXPECT_EQ(station.State().swipedCard, 12345);
    EXPECT_EQ(station.State().model, QByteArray("KV450-Z"));
    // The configuration changed from the console, as an installer's colleague might on site.
    EXPECT_EQ(station.State().params.talkTime, 90);
    EXPECT_EQ(station.State().params.ringNum, 3);
    EXPECT_EQ(station.State().Name(5), QByteArray("[0102]Brown"));
    EXPECT_TRUE(station.State().Name(1).isEmpty());
    EXPECT_EQ(station.State().projectName, QByteArray("Quayside Court"));
    EXPECT_EQ(station.State().deviceName, QByteArray("Block Z"));
    // "quiet-after 36" and "hangup-on 97" take hex codes (0x36, 0x97). The two numbers after the
    // code give hangUpSkip and hangUpForMs. "refuse-cards" sets refusedCardCode to "0".
    EXPECT_EQ(station.Faults(), (MakeFaults([](SimFaults& f) {
                  f.dropAcks = 2;
                  f.noiseBytes = 3;
                  f.refusedCardCode = "0";
                  f.quietAfterCode = 0x36;
                  f.hangUpOnCode = 0x97;
                  f.hangUpSkip = 3;
                  f.hangUpForMs = 1000;
              })));
    // "fault clear" returns every fault to SimFaults{}, and "quit" comes back with its quit flag
    // set.
    EXPECT_TRUE(RunConsoleCommand(station, QStringLiteral("fault clear"), {}).ok);
    EXPECT_EQ(station.Faults(), SimFaults{});
    EXPECT_TRUE(RunConsoleCommand(station, QStringLiteral("quit"), {}).quit);
}

}  // namespace
