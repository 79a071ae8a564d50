// Payloads of the information, parameter, tag and name-list commands.

#include "CommandTestUtil.h"
#include "codepage/BusCodePage.h"
#include "link/InfoCommands.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Request 0x30 writes station parameters: the payload is the ParamVer byte, then each of the four
// times as four decimal digits packed two per byte with 0x30 added (30 gives digits 00 30, so
// bytes 0x30 0x60; 40 gives 0x30 0x70), then one byte of '0' + value for each of the five small
// settings.
TEST(Cmd30, ParameterPayload) {
    Request30WriteParams cmd;
    cmd.SetParamVer('1');
    StationParams params{.monTime = 30,
                         .cameraSwitchTime = 40,
                         .waitTime = 30,
                         .talkTime = 60,
                         .unlockTime = 1,
                         .monSpeak = 1,
                         .monUnlock = 1,
                         .unlockRelay = 0,
                         .ringNum = 1};
    cmd.SetParams(params);
    cmd.DoPacking();
    EXPECT_EQ(cmd.CmdData(), Hex("31 30 60 30 70 30 60 30 90 31 31 31 30 31"));
    EXPECT_EQ(cmd.CmdCode(), 0x30);

    params.monTime = 10000;  // does not fit in 4 digits: refused, not sent wrong
    cmd.SetParams(params);
    EXPECT_THROW(cmd.DoPacking(), PayloadError);
    params.monTime = 600;
    // monTime is put back in range first, so the second throw can only come from the negative ring
    // count, which has no '0' + value byte either.
    params.ringNum = -1;
    cmd.SetParams(params);
    EXPECT_THROW(cmd.DoPacking(), PayloadError);
}

// The 0x31 reply: P1..P12 parameters, texts, serial, and in version '1' the readings.
QByteArray Info31(char version, const QByteArray& serial, const QByteArray& readings = {}) {
    // Layout: version at 0, parameters at 1..12, a 15-byte hardware text at 13 padded with NULs, 8
    // bytes of software text at 28, 10 bytes of model at 36, the serial from 46, and in version
    // '1' the readings from 54; the leading blanks and the tab are there to be trimmed.
    QByteArray p = QByteArray(1, version) + Hex("30 60 30 70 30 60 30 90 31 31 33 31");
    p += QByteArray(" HW 1.0\t").leftJustified(15, '\0') +
         QByteArray("SW 2.1").leftJustified(8, ' ') +
         QByteArray("  KV450-A").leftJustified(10, ' ') + serial;
    if (version == '1')
        p += readings;
    return p;
}

TEST(Cmd31, ReplyFieldsVersion0) {
    auto reply = ReplyFor(0x31, Info31('0', Hex("3C 41") + "123456"));
    auto* r = ReplyAs<Reply31Info>(reply);
    ASSERT_NE(r, nullptr);
    // The twelve parameter bytes decode the way request 0x30 encodes them; here P11 = 0x33 gives
    // monUnlock 3 and P12 = 0x31 gives unlockRelay 1.
    EXPECT_EQ(r->ParamVer(), '0');
    // Version '0' carries no ring count: it stays 0.
    EXPECT_EQ(r->Params(), (StationParams{.monTime = 30,
                                          .cameraSwitchTime = 40,
                                          .waitTime = 30,
                                          .talkTime = 60,
                                          .unlockTime = 1,
                                          .monSpeak = 1,
                                          .monUnlock = 3,
                                          .unlockRelay = 1,
                                          .ringNum = 0}));
    // The fixed-width texts lose their padding and leading blanks: " HW 1.0\t" plus NULs reads as
    // "HW 1.0", and "  KV450-A" reads as "KV450-A".
    EXPECT_EQ(r->HDVersion(), QString("HW 1.0"));
    EXPECT_EQ(r->SoftVersion(), QString("SW 2.1"));
    EXPECT_EQ(r->Model(), QString("KV450-A"));
    EXPECT_EQ(r->Serial(), QString("1217123456"));
    // With no readings in version '0', -1.0 marks both voltages as absent rather than computed.
    EXPECT_EQ(r->StandbyVoltage(), -1.0);
    EXPECT_EQ(r->WorkVoltage(), -1.0);
}

// One serial case: the eight bytes at P46..P53 and the text Serial() must give for them.
struct SerialCase {
    QByteArray bytes;  // P46..P53
    QString serial;
};

TEST(Cmd31, SerialNumberRule) {
    // Each of the first two bytes becomes the two-digit decimal value of byte minus 0x30 (0x3C
    // gives 12, 0x41 gives 17, 0x39 gives 09, 0x20 gives -16), followed by the six remaining
    // bytes; trailing spaces and NULs are dropped, inner ones are kept.
    const SerialCase cases[] = {
        {Hex("3C 41") + "123456", "1217123456"},
        {Hex("30 39") + "000000", "0009000000"},
        // Not only digits: kept as sent (trimmed), so such a station is still told apart.
        {Hex("3C 41") + "12345A", "121712345A"},
        {Hex("20 41") + "123456", "-1617123456"},  // first serial byte below 0x30: minus sign
        {Hex("3C 41") + "12 456", "121712 456"},
        {Hex("3C 41") + "1234  ", "12171234"},
        {Hex("3C 41") + QByteArray("1234\0\0", 6), "12171234"},
    };
    for (const SerialCase& c : cases) {
        SCOPED_TRACE(c.bytes.toHex(' ').toStdString());
        auto reply = ReplyFor(0x31, Info31('0', c.bytes));
        ASSERT_NE(ReplyAs<Reply31Info>(reply), nullptr);
        EXPECT_EQ(ReplyAs<Reply31Info>(reply)->Serial(), c.serial);
    }
}

// Five reading bytes P54..P58 of a version '1' reply and the two voltages expected from them.
struct VoltageCase {
    QByteArray readings;  // P54..P58
    double standby;
    double work;
};

TEST(Cmd31, VoltageFormulas) {
    // k is one reading step in volts: standby = reading × k + 4.4 and working = reading × k + 5.3,
    // a reading being first byte × 128 + second byte (0x02 0x68 gives 2 × 128 + 104 = 360; 0x32
    // reads the same as 0x02).
    const double k = 57.0 / 2048.0;
    // A working voltage above standby is replaced by standby - 0.5: both 0 gives 5.3 over 4.4, so
    // 3.9; in the last case 100 × k + 4.4 ≈ 7.18 is below 300 × k + 5.3 ≈ 13.65, while in the
    // middle cases 13.65 stays below 360 × k + 4.4 ≈ 14.42 and is kept.
    const VoltageCase cases[] = {
        {Hex("00 00 00 00 31"), 4.4, 3.9},                      // both 0: work forced below
        {Hex("32 68 32 2C 32"), 360 * k + 4.4, 300 * k + 5.3},  // 360 (high bits masked), 300
        {Hex("02 68 02 2C 34"), 360 * k + 4.4, 300 * k + 5.3},
        {Hex("00 64 02 2C 31"), 100 * k + 4.4, 100 * k + 4.4 - 0.5},  // standby below work
    };
    for (const VoltageCase& c : cases) {
        SCOPED_TRACE(c.readings.toHex(' ').toStdString());
        auto reply = ReplyFor(0x31, Info31('1', Hex("3C 41") + "123456", c.readings));
        auto* r = ReplyAs<Reply31Info>(reply);
        ASSERT_NE(r, nullptr);
        EXPECT_DOUBLE_EQ(r->StandbyVoltage(), c.standby);
        EXPECT_DOUBLE_EQ(r->WorkVoltage(), c.work);
        // The fifth reading byte is the ring count as '0' + value, present only in version '1'.
        EXPECT_EQ(r->Params().ringNum, c.readings.at(4) - 0x30);
    }
    // Pins the formula to an exact number: 360 × 57 / 2048 = 10.01953125, plus 4.4.
    EXPECT_DOUBLE_EQ(360 * k + 4.4, 14.41953125);
}

// A parameter byte that is not two decimal digits plus 0x30 ends parameter decoding: the two times
// before it are kept, later parameters and the texts stay at their defaults, and the serial is
// still decoded.
TEST(Cmd31, NonDecimalTimeKeepsTheRestUnread) {
    QByteArray p = Info31('0', Hex("3C 41") + "123456");
    p[5] = char(0x3A);  // WaitTime's first byte
    auto reply = ReplyFor(0x31, p);
    auto* r = ReplyAs<Reply31Info>(reply);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Params(), (StationParams{.monTime = 30, .cameraSwitchTime = 40}));
    EXPECT_TRUE(r->Model().isEmpty());
    EXPECT_EQ(r->Serial(), QString("1217123456"));  // read in its own step
}

TEST(Cmd32, SerialPayload) {
    Request32WriteSerial cmd;
    cmd.SetSerial("1217123456");
    cmd.DoPacking();
    EXPECT_EQ(cmd.CmdData(), Hex("30 3C 41") + "123456");
    for (const char* bad : {"", "121712345", "12171234567", "12A7123456"}) {
        cmd.SetSerial(bad);
        EXPECT_THROW(cmd.DoPacking(), PayloadError) << bad;
    }
}

// One 0x33 case: a label for the trace, the setters to call on a fresh request, and the whole
// expected payload.
struct Pack33Case {
    const char* name;
    std::function<void(Request33WriteNameFrame&)> setup;
    QByteArray payload;
};

// A full 34-byte map whose first and last bytes differ from the 0xFF filler, so a cut or padding
// at either end shows.
QByteArray Map34() {
    QByteArray map(34, char(0xFF));
    map[0] = 0x31;
    map[33] = 0x3F;
    return map;
}

// The payload is '0', the frame type, then: for '0' and '1' the name in the bus code page, with
// unmappable and control characters sent as '?'; for '2' a map type padded with '#' or cut to 10
// bytes and a map filled with 0xFF to 34 bytes; for '3' the digit '0' + address (32 as '0') and
// the entry; names and entries are cut to 20 bytes.
TEST(Cmd33, Payloads) {
    const Pack33Case cases[] = {
        {"project",
         [](auto& c) {
             c.SetFrameType('0');
             c.SetProjectName("Tower \u00e9");
         },
         "00Tower \xe9"},
        {"device",
         [](auto& c) {
             c.SetFrameType('1');
             c.SetDeviceName("Block \u0416");
         },
         "01Block ?"},
        {"control char",
         [](auto& c) {
             c.SetFrameType('1');
             c.SetDeviceName("A\u0003B");
         },
         "01A?B"},
        {"map padded",
         [](auto& c) {
             c.SetFrameType('2');
             c.SetMapType("ABC");
             c.SetMapStr(Map34());
         },
         "02ABC#######" + Map34()},
        {"map type cut",
         [](auto& c) {
             c.SetFrameType('2');
             c.SetMapType("ABCDEFGHIJKL");
             c.SetMapStr(Map34());
         },
         "02ABCDEFGHIJ" + Map34()},
        {"short map",
         [](auto& c) {
             c.SetFrameType('2');
             c.SetMapType("0000000000");
             c.SetMapStr("\x31");
         },
         "020000000000\x31" + QByteArray(33, char(0xFF))},
        {"entry",
         [](auto& c) {
             c.SetFrameType('3');
             c.SetNameListAddr(5);
             c.SetNameStr("[0102]Resident");
         },
         "035[0102]Resident"},
        {"entry 32",
         [](auto& c) {
             c.SetFrameType('3');
             c.SetNameListAddr(32);
             c.SetNameStr("Resident");
         },
         "030Resident"},
        {"entry cut",
         [](auto& c) {
             c.SetFrameType('3');
             c.SetNameListAddr(1);
             // "[0102]Resident Longname" is cut after 6 + 14 = 20 bytes.
             c.SetNameStr("[0102]Resident Longname");
         },
         "031[0102]Resident Longn"},
        // The tags hold 20 bytes on the station: a longer one never makes a frame the station
        // cannot take (a length above 255, or above the 4 BCD digits of the frame's length).
        {"project cut",
         [](auto& c) {
             c.SetFrameType('0');
             c.SetProjectName("Riverside Gardens Block 7");
         },
         "00Riverside Gardens Bl"},
        {"device name of 9998 characters",
         [](auto& c) {
             c.SetFrameType('1');
             // 9998 characters would reach the largest four-digit length, yet only 20 bytes are
             // packed.
             c.SetDeviceName(QString(9998, QChar(u'D')));
         },
         "01" + QByteArray(20, 'D')},
        {"entry of 200000 characters",
         [](auto& c) {
             c.SetFrameType('3');
             c.SetNameListAddr(4);
             c.SetNameStr("[7]" + QString(200000, QChar(u'n')));
         },
         "034[7]" + QByteArray(17, 'n')},
    };
    for (const Pack33Case& c : cases) {
        SCOPED_TRACE(c.name);
        Request33WriteNameFrame cmd;
        c.setup(cmd);
        cmd.DoPacking();
        EXPECT_EQ(cmd.CmdData(), c.payload);
    }
}

// With a two-byte code page, "[0102]" (6 bytes) plus eight 2-byte characters is 22 bytes, cut to 6
// + 14: seven whole characters.
TEST(Cmd33, EntryCutKeepsDoubleByteCharactersWhole) {
    const QByteArray before = BusCodePage();
    ASSERT_TRUE(SetBusCodePage("GBK"));
    Request33WriteNameFrame cmd;
    cmd.SetFrameType('3');
    cmd.SetNameListAddr(2);
    cmd.SetNameStr(QString("[0102]") + QString(8, QChar(0x4e2d)));  // 6 + 16 bytes
    cmd.DoPacking();
    // The code page is shared state, so the previous one is restored right after packing, before
    // any check runs.
    SetBusCodePage(before);
    // 3 counts the version '0', frame type '3' and address digit '2'.
    EXPECT_EQ(cmd.CmdData().size(), 3 + 6 + 14);
    EXPECT_TRUE(cmd.CmdData().startsWith("032[0102]\xd6\xd0"));
}

TEST(Cmd36, RequestPayloads) {
    struct Case {
        char type;
        quint8 addr;
        QByteArray payload;
    };
    // The third byte is '0' + address, 32 written as '0', or 0xD1 when kNoAddr is given.
    const Case cases[] = {{'0', Request36ReadNameFrame::kNoAddr, Hex("30 30 D1")},
                          {'2', Request36ReadNameFrame::kNoAddr, Hex("30 32 D1")},
                          {'3', 32, Hex("30 33 30")},
                          {'3', 7, Hex("30 33 37")}};
    for (const Case& c : cases) {
        Request36ReadNameFrame cmd;
        cmd.SetFrameType(c.type);
        cmd.SetNameListAddr(c.addr);
        cmd.DoPacking();
        EXPECT_EQ(cmd.CmdData(), c.payload) << c.type << int(c.addr);
    }
}

TEST(Cmd36, ReplyFrameTypes) {
    auto project = ReplyFor(0x36, "00Tower \xe9 ");
    ASSERT_NE(ReplyAs<Reply36NameFrame>(project), nullptr);
    // Name replies are not trimmed: the project name keeps its trailing space.
    EXPECT_EQ(ReplyAs<Reply36NameFrame>(project)->ProjectName(), QString("Tower \u00e9 "));

    auto device = ReplyFor(0x36, "01Block");
    EXPECT_EQ(ReplyAs<Reply36NameFrame>(device)->DeviceName(), QString("Block"));

    auto entry = ReplyFor(0x36, "030[0102]Resident");
    auto* e = ReplyAs<Reply36NameFrame>(entry);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->FrameType(), '3');
    // The address digit '0' reads back as 0, although a request writes address 32 as '0'.
    EXPECT_EQ(e->NameListAddr(), 0);
    EXPECT_EQ(e->NameStr(), QString("[0102]Resident"));

    auto map = ReplyFor(0x36, "02ABC#######" + Map34());
    EXPECT_EQ(ReplyAs<Reply36NameFrame>(map)->MapType(), QByteArray("ABC#######"));
    EXPECT_EQ(ReplyAs<Reply36NameFrame>(map)->MapStr(), Map34());

    // 44 bytes or fewer: the default map; 45 bytes: a map filled up to 34 bytes
    const QByteArray full = "02ABC#######" + Map34();
    auto small = ReplyFor(0x36, full.left(44));
    EXPECT_EQ(ReplyAs<Reply36NameFrame>(small)->MapType(), QByteArray("0000000000"));
    EXPECT_EQ(ReplyAs<Reply36NameFrame>(small)->MapStr(), QByteArray(34, char(0xFF)));
    auto odd = ReplyFor(0x36, full.left(45));
    EXPECT_EQ(ReplyAs<Reply36NameFrame>(odd)->MapType(), QByteArray("ABC#######"));
    // 45 bytes hold 2 + 10 + 33: the map is one byte short and its last byte is filled with 0xFF.
    EXPECT_EQ(ReplyAs<Reply36NameFrame>(odd)->MapStr(), full.mid(12, 33) + char(0xFF));
}

TEST(Cmd34, PresenceBits) {
    // After the '0' version the five bytes are presence bits; each listed position gives address 7
    // × byte index + bit, with 0 standing for 32.
    auto reply = ReplyFor(0x34, Hex("30 03 02 00 00 08"));
    auto* r = ReplyAs<Reply34NameIndex>(reply);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Frames(), Hex("03 02 00 00 08"));
    QList<int> present;
    for (int a = 1; a <= 32; ++a) {
        if (r->HasNameEntry(a))
            present << a;
    }
    // byte 0 bit 0 = address 32, bit 1 = 1; byte 1 bit 1 = 8; byte 4 bit 3 = 31
    EXPECT_EQ(present, (QList<int>{1, 8, 31, 32}));
}

TEST(Cmd37, ModelText) {
    // The model is the ten bytes after the version byte, trimmed: " KV450-A  " gives "KV450-A" and
    // "tail" lies past them; a shorter reply gives whatever is there.
    auto reply = ReplyFor(0x37, "0 KV450-A  tail");
    ASSERT_NE(ReplyAs<Reply37Model>(reply), nullptr);
    EXPECT_EQ(ReplyAs<Reply37Model>(reply)->Model(), QString("KV450-A"));
    EXPECT_EQ(ReplyAs<Reply37Model>(ReplyFor(0x37, "0KV4"))->Model(), QString("KV4"));

    Request37ReadModel request;
    request.DoPacking();
    // The one-byte payload '0' plus six bytes of framing, like the six-byte frame of the empty
    // 0x93 request.
    EXPECT_EQ(BuildFrame(request), Hex("02 37 30 31 30 CA 03"));
}

// An entry is "[room]name": the room ends at the first ']', "[]" counts as no room, and joining
// with no room writes the name alone.
TEST(NameEntry, SplitAndJoin) {
    struct Case {
        QString entry, room, name;
    };
    const Case cases[] = {{"[0102]Resident", "0102", "Resident"},
                          {"Resident", "", "Resident"},
                          {"[]Resident", "", "Resident"},
                          {"[01]A]B", "01", "A]B"}};
    for (const Case& c : cases) {
        const NameEntryParts parts = SplitNameEntry(c.entry);
        EXPECT_EQ(parts.room, c.room) << c.entry.toStdString();
        EXPECT_EQ(parts.name, c.name) << c.entry.toStdString();
    }
    EXPECT_EQ(JoinNameEntry("0102", "Resident"), QString("[0102]Resident"));
    EXPECT_EQ(JoinNameEntry("", "Resident"), QString("Resident"));
}

}  // namespace
