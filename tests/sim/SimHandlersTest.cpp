// The station's command handlers, family by family: writes change the state, reads report it
// with the exact payload bytes.

#include "sim/StationHandlers.h"
#include "support/RawPeer.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own registry from StandardHandlers, a blank DeviceState and default faults.
// Handlers are called directly with the payload only, so there is no framing, checksum or line
// timing. A test sees only the outcome and what changed in `state`.
class HandlerTest : public ::testing::Test {
protected:
    // Looks the code up in the registry. A missing handler is recorded as a test failure and
    // returns Refused, so the caller's own expectations fail instead of dereferencing null. The
    // context is built on the fixture's `state` and `faults`, which is why later checks on `state`
    // see what the handler wrote.
    HandlerOutcome Run(quint8 code, const QByteArray& payload) {
        const CommandHandler* handler = registry.Find(code);
        EXPECT_NE(handler, nullptr) << std::hex << int(code);
        if (!handler)
            return HandlerOutcome::Refused();
        HandlerContext ctx{state, faults};
        return (*handler)(payload, ctx);
    }
    // For commands that must answer. It expects the request to be accepted and a reply to be
    // present. With no reply it returns empty bytes, so a following size or content check fails
    // instead of throwing.
    QByteArray Reply(quint8 code, const QByteArray& payload) {
        const HandlerOutcome outcome = Run(code, payload);
        EXPECT_TRUE(outcome.accepted);
        EXPECT_TRUE(outcome.reply.has_value());
        return outcome.reply.value_or(QByteArray());
    }

    HandlerRegistry registry = StandardHandlers();
    DeviceState state = DeviceState::Blank();
    SimFaults faults;
};

// The three command families are 0x30–0x38 (nine codes), the listed 0x90-range codes, and
// 0xC0–0xC9 (ten codes).
TEST_F(HandlerTest, EveryCommandHasAHandler) {
    for (int code = 0x30; code <= 0x38; ++code)
        EXPECT_TRUE(registry.Has(quint8(code))) << code;
    for (int code : {0x90, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97})
        EXPECT_TRUE(registry.Has(quint8(code)));
    for (int code = 0xC0; code <= 0xC9; ++code)
        EXPECT_TRUE(registry.Has(quint8(code))) << code;
    EXPECT_FALSE(registry.Has(0x91));  // the station sends trace frames, it never receives them
}

// A parameter write (0x30) of 14 payload bytes is accepted without a reply. The stored
// StationParams are compared field by field.
TEST_F(HandlerTest, ParametersWrittenAndReadBack) {
    const HandlerOutcome write = Run(0x30, Hex("31 30 60 30 70 30 60 30 90 31 31 31 30 31"));
    EXPECT_TRUE(write.accepted);
    EXPECT_FALSE(write.reply);
    EXPECT_EQ(state.params, (StationParams{30, 40, 30, 60, 1, 1, 1, 0, 1}));

    state.params.ringNum = 4;
    state.serial = "1217123456";
    state.standbyReading = 655;
    state.workReading = 0;
    const QByteArray v1 = Reply(0x31, "0");
    // With the blank paramVersion the read reply is 59 bytes. That is 13 parameter bytes, the
    // 15-byte hardware text, the 8-byte version text, the 10-byte model, 8 serial bytes and 5
    // reading bytes: 13+15+8+10+8+5 = 59.
    ASSERT_EQ(v1.size(), 59);
    EXPECT_EQ(v1.left(13), Hex("31 30 60 30 70 30 60 30 90 31 31 31 30"));
    EXPECT_EQ(v1.mid(13, 15), QByteArray("KV450-HW-V2.1  "));
    EXPECT_EQ(v1.mid(28, 8), QByteArray("V2.05   "));
    EXPECT_EQ(v1.mid(36, 10), QByteArray("KV450-V2  "));
    // The serial goes out as two bytes followed by its last six digits as text. The same two bytes
    // written back in the 0x32 request at the end of this test give the leading "1217".
    EXPECT_EQ(v1.mid(46, 8), Hex("3C 41") + "123456");
    EXPECT_EQ(v1.mid(54, 5), Hex("05 0F 00 00 34"));

    // With version '0' the trailing 5 reading bytes are left off (54 = 59 − 5), and the reply
    // starts with '0'.
    state.paramVersion = '0';
    const QByteArray v0 = Reply(0x31, "0");
    EXPECT_EQ(v0.size(), 54);
    EXPECT_EQ(v0.at(0), '0');

    // A serial write (0x32): "0", then the two leading bytes, then six digits. Only those last six
    // digits change in the stored serial.
    EXPECT_TRUE(Run(0x32, QByteArray("0") + Hex("3C 41") + "654321").accepted);
    EXPECT_EQ(state.serial, QByteArray("1217654321"));
}

// A tag write (0x33) takes a two-character type: "00" project name, "01" device name, "02" panel
// string plus a 34-byte button map, "03" an address byte plus a name entry.
TEST_F(HandlerTest, TagsPanelAndNameList) {
    EXPECT_TRUE(Run(0x33, "00Tower Nine").accepted);
    EXPECT_TRUE(Run(0x33, "01Block C").accepted);
    QByteArray map(34, char(0xFF));
    map[0] = 0x34;
    map[33] = 0x30;
    EXPECT_TRUE(Run(0x33, QByteArray("02") + "2S04S12---" + map).accepted);
    EXPECT_TRUE(Run(0x33, QByteArray("03") + Hex("30") + "[0102]Resident").accepted);  // address 32
    EXPECT_TRUE(
        Run(0x33, QByteArray("03") + Hex("31") + "[0101]A very long name cut here").accepted);
    EXPECT_EQ(state.projectName, QByteArray("Tower Nine"));
    EXPECT_EQ(state.deviceName, QByteArray("Block C"));
    EXPECT_EQ(state.panelString, QByteArray("2S04S12---"));
    EXPECT_EQ(state.buttonMap, map);
    EXPECT_EQ(state.Name(32), QByteArray("[0102]Resident"));
    EXPECT_EQ(state.Name(1), QByteArray("[0101]A very long na"));  // 20 bytes kept

    // Reading tags (0x36) echoes the type. For a name entry it also echoes the address byte.
    EXPECT_EQ(Reply(0x36, QByteArray("00") + Hex("D1")), QByteArray("00Tower Nine"));
    EXPECT_EQ(Reply(0x36, QByteArray("01") + Hex("D1")), QByteArray("01Block C"));
    EXPECT_EQ(Reply(0x36, QByteArray("02") + Hex("D1")), QByteArray("02") + "2S04S12---" + map);
    EXPECT_EQ(Reply(0x36, QByteArray("03") + Hex("30")),
              QByteArray("03") + Hex("30") + "[0102]Resident");
    // Presence: address 1 is bit 1 of byte 0, address 32 bit 0 of byte 0.
    EXPECT_EQ(Reply(0x34, "0"), Hex("30 03 00 00 00 00"));

    // 0x35 clears every name entry without a reply, so the presence bytes drop to zero. 0x38 only
    // counts up updateAllCount. 0x37 answers "0" followed by the 10-byte model.
    EXPECT_FALSE(Run(0x35, "0").reply);
    EXPECT_TRUE(state.Name(1).isEmpty() && state.Name(32).isEmpty());
    EXPECT_EQ(Reply(0x34, "0"), Hex("30 00 00 00 00 00"));
    EXPECT_FALSE(Run(0x38, "").reply);
    EXPECT_EQ(state.updateAllCount, 1);
    EXPECT_EQ(Reply(0x37, "0"), QByteArray("0KV450-V2  "));
}

// Each case must be refused. The whole state is then compared with a copy taken before, so no
// handler may apply part of a bad request before rejecting it.
TEST_F(HandlerTest, MalformedRequestsAreRefusedWithoutChange) {
    const DeviceState before = state;
    const struct {
        quint8 code;
        QByteArray payload;
    } cases[] = {
        {0x30, Hex("31 30 60")},                                      // too short
        {0x30, Hex("31 3A 60 30 70 30 60 30 90 31 31 31 30 31")},     // not decimal
        {0x33, "05abc"},                                              // no such frame type
        {0x33, "02short"},                                            // map missing
        {0x33, QByteArray("03") + Hex("51") + "x"},                   // address 33
        {0x36, "0"},                                                  // no type
        {0x95, QByteArray("0") + Hex("60")},                          // address 48
        {0xC3, QByteArray("0") + Hex("32") + Hex("30 30 30 31")},     // 2 cards announced, 1 sent
        {0xC4, QByteArray("0") + Hex("31") + Hex("30 30 30 31 30")},  // record cut short
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Run(c.code, c.payload).accepted)
            << std::hex << int(c.code) << " " << c.payload.toHex().constData();
    }
    EXPECT_EQ(state, before);
}

// 0x90 turns tracing on and 0x92 turns it off, neither with a reply. 0x93 and 0x94 accept an empty
// payload.
TEST_F(HandlerTest, TraceSwitchAndMonitors) {
    EXPECT_FALSE(Run(0x90, "0").reply);
    EXPECT_TRUE(state.tracing);
    EXPECT_FALSE(Run(0x92, "0").reply);
    EXPECT_FALSE(state.tracing);
    EXPECT_TRUE(Run(0x93, "").accepted);
    EXPECT_TRUE(Run(0x94, "").accepted);

    // Address 5 is set online while address 6 keeps the blank SimMonitor. In the 0x95 status reply
    // the echoed address bytes are followed by '0' for the online monitor and '1' for the other.
    // 0x97 returns four reading bytes, or four 0x80 bytes for a monitor not answering.
    state.Monitor(5) = SimMonitor{true, 655, 300};
    state.Monitor(32) = SimMonitor{true, 1, 2};
    EXPECT_EQ(Reply(0x95, Hex("30 35")), Hex("30 35 30"));
    EXPECT_EQ(Reply(0x95, Hex("30 36")), Hex("30 36 31"));
    EXPECT_EQ(Reply(0x95, Hex("30 30")), Hex("30 30 30"));  // address 32 as 0
    EXPECT_EQ(Reply(0x97, Hex("30 35")), Hex("30 35 05 0F 02 2C"));
    EXPECT_EQ(Reply(0x97, Hex("30 36")), Hex("30 36 80 80 80 80"));  // not answering
    // 0x96 answers "0" plus one status character per address, 1 + 32 = 33 bytes. The character for
    // address a sits at index a, so address 32 is at the last index.
    const QByteArray all = Reply(0x96, "0");
    ASSERT_EQ(all.size(), 33);
    EXPECT_EQ(all.at(5), '0');
    EXPECT_EQ(all.at(32), '0');
    EXPECT_EQ(all.at(1), '1');

    // A monitor the station cannot report on: a reply cut short after the address, or none.
    state.Monitor(7) = SimMonitor{true, 640, 600, SimMonitorAnswer::Garbled};
    // Garbled: 0x95 and 0x97 answer with the two request bytes only. Silent: both are accepted
    // with no reply at all.
    state.Monitor(8) = SimMonitor{true, 640, 600, SimMonitorAnswer::Silent};
    EXPECT_EQ(Reply(0x95, Hex("30 37")), Hex("30 37"));
    EXPECT_EQ(Reply(0x97, Hex("30 37")), Hex("30 37"));
    for (quint8 code : {0x95, 0x97}) {
        const HandlerOutcome silent = Run(code, Hex("30 38"));
        EXPECT_TRUE(silent.accepted);
        EXPECT_FALSE(silent.reply.has_value());
    }
}

// Among addresses 1–8 the defaults must have at least one online, one offline and one failing
// monitor. A monitor whose answer is not Normal counts as failing even if it is online. A blank
// state has every monitor at SimMonitor{}.
TEST(SimDefaults, MonitorsOnlineOfflineAndFailingAmongTheFirstEight) {
    const DeviceState s = DeviceState::Defaults();
    int online = 0, offline = 0, failing = 0;
    for (int a = 1; a <= 8; ++a) {
        const SimMonitor& m = s.Monitor(a);
        if (m.answer != SimMonitorAnswer::Normal)
            ++failing;
        else if (m.online)
            ++online;
        else
            ++offline;
    }
    EXPECT_GT(online, 0);
    EXPECT_GT(offline, 0);
    EXPECT_GT(failing, 0);
    for (int a = 1; a <= DeviceState::kMonitors; ++a)
        EXPECT_EQ(DeviceState::Blank().Monitor(a), SimMonitor{}) << a;
}

// The add request is "0", a count byte of 0x30 + 15 = 0x3F, then 15 six-byte records (14 built
// here, 1 literal). That makes 2 + 15 × 6 = 92 bytes.
TEST_F(HandlerTest, CardsAddListDeleteAndMasters) {
    // 15 cards in one 0xC4: P1 0x3F, 92 bytes.
    QByteArray add = QByteArray("0") + char(0x30 + 15);
    for (int i = 0; i < 14; ++i)
        add += simwire::CardBytes(1000 + i) + simwire::UserCodeBytes(i % 33);
    add += Hex("46 A7 A2 44 30 35");  // 16777214, user code 5
    ASSERT_EQ(add.size(), 92);
    // The card commands answer "01" on success.
    EXPECT_EQ(Reply(0xC4, add), QByteArray("01"));
    EXPECT_EQ(state.CardCount(), 15);
    EXPECT_TRUE(state.HasCard(16777214));

    // A single add (0xC7) with user-code bytes 30 30 stores user code 32. The card lands after the
    // 15 already stored.
    EXPECT_EQ(Reply(0xC7, QByteArray("0") + Hex("31") + simwire::CardBytes(42) + Hex("30 30")),
              QByteArray("01"));  // user code 32
    EXPECT_EQ(state.Cards().back(), (std::pair<qint64, int>(42, 32)));
    // Deleting card 1000 (0xC3) leaves 16 − 1 = 15 cards. Slot 0 is marked Deleted in place rather
    // than compacted.
    EXPECT_EQ(Reply(0xC3, QByteArray("0") + Hex("31") + simwire::CardBytes(1000)),
              QByteArray("01"));
    EXPECT_EQ(state.CardCount(), 15);
    EXPECT_EQ(state.cardSlots[0].kind, SimCardSlot::Kind::Deleted);

    // Master add (0xC5) and master delete (0xC6) each set a card, and 0xC0 reports both after a
    // "01" and two more bytes.
    EXPECT_EQ(Reply(0xC5, QByteArray("0") + simwire::CardBytes(12345678)), QByteArray("01"));
    EXPECT_EQ(Reply(0xC6, QByteArray("0") + simwire::CardBytes(87654321)), QByteArray("01"));
    EXPECT_EQ(Reply(0xC0, "0"), QByteArray("01") + Hex("30 45") + simwire::CardBytes(12345678) +
                                    simwire::CardBytes(87654321));

    // A list frame (0xC1) has a 3-byte header and fifteen 6-byte slots: 3 + 15 × 6 = 93. A deleted
    // slot keeps its card bytes with user code bytes FF FE. Card 42, the sixteenth slot, opens
    // frame 1.
    const QByteArray frame0 = Reply(0xC1, Hex("30 30"));
    ASSERT_EQ(frame0.size(), 3 + 15 * 6);
    EXPECT_EQ(frame0.left(3), Hex("30 3F 30"));
    EXPECT_EQ(frame0.mid(3, 6), simwire::CardBytes(1000) + Hex("FF FE"));  // deleted slot
    EXPECT_EQ(frame0.mid(3 + 6 * 14, 6), Hex("46 A7 A2 44 30 35"));
    const QByteArray frame1 = Reply(0xC1, Hex("30 31"));
    EXPECT_EQ(frame1.mid(3, 6), simwire::CardBytes(42) + Hex("30 30"));
    EXPECT_EQ(frame1.mid(9, 6), Hex("FF FF FF FF FF FF"));    // empty slot
    EXPECT_EQ(Reply(0xC1, Hex("30 72")).size(), 3 + 10 * 6);  // frame 66: 10 slots

    // A swipe query (0xC8) reports the no-card value until swipedCard is set. The clear command
    // (0xC9) sets it back to kNoCard.
    EXPECT_EQ(Reply(0xC8, "0"), Hex("30 46 A7 A2 45"));  // nothing swiped
    state.swipedCard = 12345;
    EXPECT_EQ(Reply(0xC8, "0"), QByteArray("0") + Hex("30 31 53 75"));
    EXPECT_EQ(Reply(0xC9, "0"), QByteArray("01"));
    EXPECT_EQ(state.swipedCard, DeviceState::kNoCard);

    // Clearing all cards (0xC2) empties the list but leaves both master cards set.
    EXPECT_EQ(Reply(0xC2, "0"), QByteArray("01"));
    EXPECT_EQ(state.CardCount(), 0);
    EXPECT_EQ(state.masterCardAdd, 12345678);  // clearing keeps the master cards
}

// With refusedCardCode "0", each card write answers "00" and leaves the state equal to before.
// After the faults are reset, haveAccess false also gives "00" for the master query and for an
// add.
TEST_F(HandlerTest, RefusedResultCodesLeaveCardsAlone) {
    state.AddCard(5, 1);
    const DeviceState before = state;
    faults.refusedCardCode = "0";
    const QByteArray oneCard = QByteArray("0") + Hex("31") + simwire::CardBytes(6);
    EXPECT_EQ(Reply(0xC2, "0"), QByteArray("00"));
    EXPECT_EQ(Reply(0xC3, oneCard), QByteArray("00"));
    EXPECT_EQ(Reply(0xC4, oneCard + Hex("30 31")), QByteArray("00"));
    EXPECT_EQ(Reply(0xC5, QByteArray("0") + simwire::CardBytes(6)), QByteArray("00"));
    EXPECT_EQ(Reply(0xC9, "0"), QByteArray("00"));
    EXPECT_EQ(state, before);

    faults = SimFaults{};
    state.haveAccess = false;
    EXPECT_EQ(Reply(0xC0, "0").left(4), QByteArray("00") + Hex("30 30"));
    EXPECT_EQ(Reply(0xC4, oneCard + Hex("30 31")), QByteArray("00"));
}

// User code 32 is sent as 30 30, and 0 as 30 C9. When decoding, 0x50 as the second byte is
// refused. An address byte of 0x30 or 0x50 both give 32, while 0x51 is refused.
TEST(SimWire, UserCodesAndAddresses) {
    EXPECT_EQ(simwire::UserCodeBytes(32), Hex("30 30"));
    EXPECT_EQ(simwire::UserCodeBytes(0), Hex("30 C9"));
    EXPECT_EQ(simwire::UserCodeBytes(7), Hex("30 37"));
    EXPECT_EQ(simwire::UserCodeFromBytes(0x30, 0x30), 32);
    EXPECT_EQ(simwire::UserCodeFromBytes(0x30, 0xC9), 0);
    EXPECT_EQ(simwire::UserCodeFromBytes(0x30, 0x50), -1);  // 32 is sent as 0, never as 32
    EXPECT_EQ(simwire::AddressFromByte(0x30), 32);
    EXPECT_EQ(simwire::AddressFromByte(0x50), 32);
    EXPECT_EQ(simwire::AddressFromByte(0x51), -1);
}

}  // namespace
