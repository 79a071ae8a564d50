// The command registry, the command defaults and ParseReply.

#include <ostream>
#include "CommandTestUtil.h"
#include "link/CardCommands.h"
#include "link/InfoCommands.h"
#include "link/TraceCommands.h"

#include <gtest/gtest.h>

#include <random>
#include <typeindex>

namespace {

// Every code of the three command families (0x30 to 0x38, 0x90 to 0x97, 0xC0 to 0xC9) can be
// sent: its request class carries the code (0x91, the station's trace frame, is never asked
// for). A received frame has a reply class only for the codes the station answers with a reply
// rather than an acknowledgement alone (which class: ParseReplyShortPayload). Nothing outside
// the families is registered.
TEST(CmdRegistry, EveryCommandCodeCanBeSentAndOnlyRepliesParse) {
    const CommandRegistry& m = DeviceCmdManager();
    const auto inFamily = [](int code) {
        return (code >= 0x30 && code <= 0x38) || (code >= 0x90 && code <= 0x97) ||
               (code >= 0xC0 && code <= 0xC9);
    };
    const auto answeredWithAReply = [](int code) {
        return code == 0x31 || code == 0x34 || code == 0x36 || code == 0x37 || code == 0x91 ||
               (code >= 0x95 && code <= 0x97) || (code >= 0xC0 && code <= 0xC9);
    };
    for (int code = 0; code <= 0xFF; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(m.GetCmdClass('R', quint8(code)).has_value(), answeredWithAReply(code));
        const auto request = m.GetCmdClass('S', quint8(code));
        ASSERT_EQ(request.has_value(), inFamily(code) && code != 0x91);
        if (request) {
            EXPECT_EQ(request->Create()->CmdCode(), code);
            EXPECT_EQ(m.GetCmdClassCode(*request), code);
        }
    }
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

// A received frame of each reply code parses to its reply class; a payload shorter than the
// class needs gives no reply object (every shorter prefix is tried).
struct ShortPayloadCase {
    quint8 code;
    QByteArray full;  // the shortest payload the class accepts
    std::type_index replyClass;
};

// Readable test names: the code and the length of the shortest payload.
void PrintTo(const ShortPayloadCase& c, std::ostream* os) {
    *os << "code " << QByteArray::number(c.code, 16).toUpper().constData() << ", " << c.full.size()
        << " bytes";
}

class ParseReplyShortPayload : public testing::TestWithParam<ShortPayloadCase> {};

TEST_P(ParseReplyShortPayload, ItsReplyClassAndRefusedBelowItsLength) {
    const ShortPayloadCase& c = GetParam();
    const auto reply = ReplyFor(c.code, c.full);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(std::type_index(typeid(*reply)), c.replyClass);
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

template <class Reply>
ShortPayloadCase Case(quint8 code, const QByteArray& full) {
    return {code, full, std::type_index(typeid(Reply))};
}

INSTANTIATE_TEST_SUITE_P(
    AllReplies, ParseReplyShortPayload,
    testing::Values(Case<Reply31Info>(0x31, Info31('0')), Case<Reply31Info>(0x31, Info31('1')),
                    Case<Reply34NameIndex>(0x34, Hex("30 01 00 00 00 00")),
                    Case<Reply36NameFrame>(0x36, "00"), Case<Reply36NameFrame>(0x36, "03A"),
                    Case<Reply37Model>(0x37, "0"), Case<Reply91TraceFrame>(0x91, {}),
                    Case<Reply95MonitorOnline>(0x95, "050"),
                    Case<Reply96AllOnline>(0x96, QByteArray(33, '0')),
                    Case<Reply97MonitorVoltages>(0x97, Hex("30 35 80 80 80 80")),
                    Case<ReplyC0AccessInfo>(0xC0, Hex("30 31 30 35 46 A7 A2 45 46 A7 A2 45")),
                    Case<ReplyC1CardFrame>(0xC1, "0 0"), Case<ReplyC2ClearCards>(0xC2, "01"),
                    Case<ReplyC3DeleteCards>(0xC3, "01"), Case<ReplyC4AddCards>(0xC4, "01"),
                    Case<ReplyC5SetAddMaster>(0xC5, "01"), Case<ReplyC6SetDeleteMaster>(0xC6, "01"),
                    Case<ReplyC7AddCard>(0xC7, "01"),
                    Case<ReplyC8Swipe>(0xC8, Hex("30 30 30 30 31")),
                    Case<ReplyC9ResetSwipe>(0xC9, "01")));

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
