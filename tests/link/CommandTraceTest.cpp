// Payloads of the bus trace and monitor diagnostic commands.

#include "CommandTestUtil.h"
#include "link/TraceCommands.h"

#include <gtest/gtest.h>

namespace {

// One 0x91 case: the payload, the expected result byte, source, destination and code as hex text,
// and the rest as hex text.
struct TraceCase {
    QByteArray payload;
    int succ;
    QString src, dest, code, data;
};

// After the '0' version come the result byte, source, destination and code, each shown as
// uppercase hex, and any bytes after the fifth are the data; with fewer than five bytes every
// field stays empty and the result 0, yet a reply is still made and given a time.
TEST(Cmd91, TraceFrameDecoding) {
    const TraceCase cases[] = {
        {Hex("30 30 05 01 31 0A FF"), 0x30, "05", "01", "31", "0AFF"},
        {Hex("30 33 1F 0A C4"), 0x33, "1F", "0A", "C4", ""},  // 5 bytes: no data
        {Hex("30 30 05 01"), 0, "", "", "", ""},              // 4 bytes: nothing read
        {QByteArray(), 0, "", "", "", ""},
    };
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.payload.toHex(' ').toStdString());
        auto reply = ReplyFor(0x91, c.payload);
        auto* r = ReplyAs<Reply91TraceFrame>(reply);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->TransSucc(), c.succ);
        EXPECT_EQ(r->SrcAddr(), c.src);
        EXPECT_EQ(r->DestAddr(), c.dest);
        EXPECT_EQ(r->TransCode(), c.code);
        EXPECT_EQ(r->TransData(), c.data);
        EXPECT_TRUE(r->CmdTime().isValid());
    }
}

TEST(MonitorRequests, AddressDigit) {
    for (int addr : {1, 5, 31, 32}) {
        // The address goes out as '0' + address, with 32 wrapping to '0'.
        const char digit = static_cast<char>(addr == 32 ? 0x30 : 0x30 + addr);
        Request95MonitorOnline online;
        online.SetFDAddr(addr);
        online.DoPacking();
        EXPECT_EQ(online.CmdData(), QByteArray("0") + digit) << addr;
        Request97MonitorVoltages diagnose;
        diagnose.SetFDAddr(addr);
        diagnose.DoPacking();
        EXPECT_EQ(diagnose.CmdData(), QByteArray("0") + digit) << addr;
    }
    Request93Empty empty;
    empty.DoPacking();
    // With no payload the frame is six bytes of framing alone.
    EXPECT_EQ(BuildFrame(empty).size(), 6);
}

TEST(Cmd95, Reply) {
    // Payload '0', address digit, state: state '0' means online and '1' offline.
    auto online = ReplyFor(0x95, "000");
    ASSERT_NE(ReplyAs<Reply95MonitorOnline>(online), nullptr);
    EXPECT_EQ(ReplyAs<Reply95MonitorOnline>(online)->MonitorAddress(), 0);
    EXPECT_TRUE(ReplyAs<Reply95MonitorOnline>(online)->Online());
    auto offline = ReplyFor(0x95, "051");
    EXPECT_EQ(ReplyAs<Reply95MonitorOnline>(offline)->MonitorAddress(), 5);
    EXPECT_FALSE(ReplyAs<Reply95MonitorOnline>(offline)->Online());
}

TEST(Cmd96, Reply) {
    const QByteArray states = QByteArray(31, '0') + '1';
    // After the version byte, the first 32 bytes are the monitor states and later bytes are
    // ignored.
    auto reply = ReplyFor(0x96, "0" + states + "extra");
    ASSERT_NE(ReplyAs<Reply96AllOnline>(reply), nullptr);
    EXPECT_EQ(ReplyAs<Reply96AllOnline>(reply)->Onlines(), states);
}

struct DiagnoseCase {
    QByteArray payload;
    bool online;
    double standby, work;
};

// Payload '0', address digit, then two readings, each high byte × 128 + low byte with the top bit
// masked (0x05 0x0F gives 655, 0x02 0x00 gives 256); 0x80 in every reading byte, as in the first
// case, reads as offline with both voltages 0.
TEST(Cmd97, VoltageCorrections) {
    const DiagnoseCase cases[] = {
        {Hex("30 35 80 80 80 80"), false, 0, 0},         // monitor did not answer
        {Hex("30 35 05 0F 00 00"), true, 20.04, 0},      // 655: 18.2299.. -> 20.0359.. -> 20.04
        {Hex("30 35 00 00 05 0F"), true, 0, 20.08},      // standby 0 = not measured: no -0.5
        {Hex("30 35 05 0F 05 0F"), true, 20.04, 19.54},  // working 20.08 above standby
        {Hex("30 30 05 8F 02 00"), true, 20.04, 6.75},   // high bits masked; working 256 -> 6.75
        {Hex("30 35 00 00 00 00"), true, 0, 0},
    };
    for (const DiagnoseCase& c : cases) {
        SCOPED_TRACE(c.payload.toHex(' ').toStdString());
        auto reply = ReplyFor(0x97, c.payload);
        auto* r = ReplyAs<Reply97MonitorVoltages>(reply);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->MonitorAddress(), c.payload.at(1) - 0x30);
        EXPECT_EQ(r->Online(), c.online);
        EXPECT_DOUBLE_EQ(r->StandByVoltage(), c.standby);
        EXPECT_DOUBLE_EQ(r->WorkVoltage(), c.work);
    }
}

}  // namespace
