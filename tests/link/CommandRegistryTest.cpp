// The command registry, the command defaults and ParseReply.

#include <ostream>
#include "CardCommands.h"
#include "CommandTestUtil.h"
#include "InfoCommands.h"
#include "TraceCommands.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(CmdRegistry, KeysFollowTheRegistrationTable) {
    const QByteArrayList expected = {"S30", "S31", "R31", "S32", "S33", "S34", "R34", "S35", "S36",
                                     "R36", "S37", "R37", "S38", "S90", "R91", "S92", "S93", "S94",
                                     "S95", "R95", "S96", "R96", "S97", "R97", "SC0", "RC0", "SC1",
                                     "RC1", "SC2", "RC2", "SC3", "RC3", "SC4", "RC4", "SC5", "RC5",
                                     "SC6", "RC6", "SC7", "RC7", "SC8", "RC8", "SC9", "RC9"};
    EXPECT_EQ(DeviceCmdManager().Keys(), expected);
}

TEST(CmdRegistry, LookupEdgeCases) {
    const CommandRegistry& m = DeviceCmdManager();
    EXPECT_FALSE(m.GetCmdClass('R', 0x30).has_value());  // 0x30 has no reply class
    EXPECT_FALSE(m.GetCmdClass('R', 0xB0).has_value());  // acknowledgements are no commands
    ASSERT_TRUE(m.GetCmdClass('R', 0x91).has_value());
    EXPECT_EQ(m.GetCmdClass('R', 0x91)->Type(), std::type_index(typeid(Reply91TraceFrame)));
    EXPECT_EQ(m.GetCmdClassCode<ResultReply>(), 0);
    EXPECT_EQ(m.GetCmdClassCode<DeviceCommand>(), 0);
    EXPECT_EQ(m.GetCmdClassCode<ReplyC7AddCard>(), 0xC7);
    EXPECT_EQ(ResultReply().CmdCode(), 0);
}

TEST(CmdRegistry, FirstMatchingEntryWins) {
    CommandRegistry m;
    m.AddCmdClass<ReplyC2ClearCards>('R', 0xC2);
    m.AddCmdClass<ReplyC3DeleteCards>('R', 0xC2);
    m.AddCmdClass<ReplyC2ClearCards>('R', 0xC5);
    EXPECT_EQ(m.GetCmdClass('R', 0xC2)->Type(), std::type_index(typeid(ReplyC2ClearCards)));
    EXPECT_EQ(m.GetCmdClassCode<ReplyC2ClearCards>(), 0xC2);
    EXPECT_FALSE(m.GetCmdClass('S', 0xC2).has_value());
    EXPECT_EQ(m.Keys(), (QByteArrayList{"RC2", "RC2", "RC5"}));
}

// Every registered class, made through its virtual constructor, carries its own code and
// the defaults; a request packs the same bytes twice, starting with ParamVer.
TEST(CmdRegistry, EveryClassStartsWithItsCodeAndDefaults) {
    const CommandRegistry& m = DeviceCmdManager();
    for (const QByteArray& key : m.Keys()) {
        SCOPED_TRACE(key.toStdString());
        const quint8 code = static_cast<quint8>(key.mid(1).toInt(nullptr, 16));
        std::unique_ptr<DeviceCommand> cmd = m.GetCmdClass(key.at(0), code)->Create();
        EXPECT_EQ(cmd->CmdCode(), code);
        EXPECT_EQ(cmd->TimeOutLen(), 2000);
        EXPECT_FALSE(cmd->WantReturnData());
        EXPECT_EQ(cmd->ParamVer(), '0');
        EXPECT_TRUE(cmd->CmdData().isEmpty());
        if (key.at(0) != 'S')
            continue;
        try {
            cmd->DoPacking();
        } catch (const PayloadError&) {
            continue;  // needs fields first (serial number, master card)
        }
        const QByteArray first = cmd->CmdData();
        cmd->DoPacking();
        EXPECT_EQ(cmd->CmdData(), first);
        const bool empty = code == 0x38 || code == 0x93 || code == 0x94;
        EXPECT_EQ(first.isEmpty(), empty);
        if (!empty) {
            EXPECT_EQ(first.at(0), '0');
        }
    }
}

TEST(CmdRegistry, FreshC4Request) {
    RequestC4AddCards cmd;
    EXPECT_EQ(cmd.CmdCode(), 0xC4);
    EXPECT_EQ(cmd.TimeOutLen(), 2000);
    EXPECT_FALSE(cmd.WantReturnData());
    EXPECT_EQ(cmd.ParamVer(), '0');
    EXPECT_TRUE(cmd.CmdData().isEmpty());
    EXPECT_EQ(cmd.CardCount(), 0);
}

TEST(ParseReply, FramesWithoutReplyObject) {
    EXPECT_EQ(ParseReply(BuildFrameBytes(0xB0, "0")), nullptr);  // device acknowledgement
    EXPECT_EQ(ParseReply(BuildFrameBytes(0x30, "0")), nullptr);  // no reply class
    EXPECT_EQ(ParseReply(BuildFrameBytes(0x55, "0")), nullptr);  // unknown code
    EXPECT_EQ(ParseReply(QByteArray()), nullptr);
    EXPECT_EQ(ParseReply(Hex("02 37 30")), nullptr);
}

TEST(ParseReply, SetsCodePayloadAndType) {
    auto reply = ReplyFor(0xC5, "01");
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->CmdCode(), 0xC5);
    EXPECT_EQ(reply->CmdData(), QByteArray("01"));
    ASSERT_NE(ReplyAs<ResultReply>(reply), nullptr);
    EXPECT_NE(ReplyAs<ReplyC5SetAddMaster>(reply), nullptr);
    EXPECT_EQ(ReplyAs<ReplyC6SetDeleteMaster>(reply), nullptr);
    EXPECT_EQ(ReplyAs<ResultReply>(reply)->SuccCode(), '1');
}

// A reply payload shorter than its class needs gives no reply object; every shorter
// prefix is tried.
struct ShortPayloadCase {
    quint8 code;
    QByteArray full;  // the shortest payload the class accepts
};

// Readable test names: the code and the length of the shortest payload.
void PrintTo(const ShortPayloadCase& c, std::ostream* os) {
    *os << "code " << QByteArray::number(c.code, 16).toUpper().constData() << ", " << c.full.size()
        << " bytes";
}

class ParseReplyShortPayload : public testing::TestWithParam<ShortPayloadCase> {};

TEST_P(ParseReplyShortPayload, RefusedBelowItsLength) {
    const ShortPayloadCase& c = GetParam();
    EXPECT_NE(ReplyFor(c.code, c.full), nullptr);
    for (qsizetype n = 0; n < c.full.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(ReplyFor(c.code, c.full.left(n)), nullptr);
    }
}

QByteArray Info31(char version) {
    QByteArray p = QByteArray(1, version) + Hex("30 60 30 70 30 60 30 90 31 31 31 30");
    p += QByteArray("HW 1.0").leftJustified(15, ' ') + QByteArray("SW 2.1").leftJustified(8, ' ') +
         QByteArray("KV450").leftJustified(10, ' ') + Hex("3C 41") + "123456";
    if (version == '1')
        p += Hex("32 68 32 68 31");
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    AllReplies, ParseReplyShortPayload,
    testing::Values(ShortPayloadCase{0x31, Info31('0')}, ShortPayloadCase{0x31, Info31('1')},
                    ShortPayloadCase{0x34, Hex("30 01 00 00 00 00")}, ShortPayloadCase{0x36, "00"},
                    ShortPayloadCase{0x36, "03A"}, ShortPayloadCase{0x37, "0"},
                    ShortPayloadCase{0x95, "050"}, ShortPayloadCase{0x96, QByteArray(33, '0')},
                    ShortPayloadCase{0x97, Hex("30 35 80 80 80 80")},
                    ShortPayloadCase{0xC0, Hex("30 31 30 35 46 A7 A2 45 46 A7 A2 45")},
                    ShortPayloadCase{0xC1, "0 0"}, ShortPayloadCase{0xC2, "01"},
                    ShortPayloadCase{0xC3, "01"}, ShortPayloadCase{0xC4, "01"},
                    ShortPayloadCase{0xC5, "01"}, ShortPayloadCase{0xC6, "01"},
                    ShortPayloadCase{0xC7, "01"}, ShortPayloadCase{0xC8, Hex("30 30 30 30 31")},
                    ShortPayloadCase{0xC9, "01"}));

TEST(ParseReply, MalformedPayloads) {
    // non-decimal card count
    EXPECT_EQ(ReplyFor(0xC0, Hex("30 31 3A 30 46 A7 A2 45 46 A7 A2 45")), nullptr);
    // a trace frame of any length is kept
    EXPECT_NE(ReplyFor(0x91, QByteArray()), nullptr);
}

// Whatever the payload, ParseReply returns an object or none and never throws.
TEST(ParseReply, NeverThrowsOnArbitraryPayloads) {
    std::mt19937 rng(450);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> len(0, 140);
    for (const QByteArray& key : DeviceCmdManager().Keys()) {
        if (key.at(0) != 'R')
            continue;
        const quint8 code = static_cast<quint8>(key.mid(1).toInt(nullptr, 16));
        for (int round = 0; round < 200; ++round) {
            QByteArray payload(len(rng), '\0');
            for (char& c : payload)
                c = static_cast<char>(byte(rng));
            EXPECT_NO_THROW(ReplyFor(code, payload));
        }
    }
}

}  // namespace
