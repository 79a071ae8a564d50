// Payloads of the access card commands and the card number and user code encodings.

#include "CommandTestUtil.h"
#include "link/CardCommands.h"

#include <gtest/gtest.h>

namespace {

// Card numbers are eight decimal digits sent as offset BCD, each pair plus 0x30: 12345678 becomes
// 12 34 56 78, giving 42 64 86 A8.
TEST(CardCodec, CardNumbers) {
    struct Case {
        QString cardNo;
        QByteArray bytes;
    };
    const Case cases[] = {{"16777214", Hex("46 A7 A2 44")},
                          {"16777215", Hex("46 A7 A2 45")},
                          {"00000001", Hex("30 30 30 31")},
                          {"12345678", Hex("42 64 86 A8")},
                          {"99999999", Hex("C9 C9 C9 C9")}};
    for (const Case& c : cases) {
        EXPECT_EQ(CardNoToBytes(c.cardNo), c.bytes) << c.cardNo.toStdString();
        EXPECT_EQ(BytesToCardNo(c.bytes), c.cardNo);
    }
    // read back as hexadecimal digits, no number conversion
    EXPECT_EQ(BytesToCardNo(Hex("3A 30 FF 2F")), QString("0A00CFFF"));
    // Refused: empty text, more than eight digits, a letter, a minus sign and a space.
    for (const char* bad : {"", "123456789", "12a45678", "-1234567", "1 345678"}) {
        EXPECT_THROW(CardNoToBytes(bad), PayloadError) << bad;
    }
}

// Codes are padded to two digits; the expected bytes match the value in binary with 0x30 added per
// byte (31 is 0x1F, giving 30 4F, and 99 gives 30 93), except that 32 is sent as 30 30 and 0 as 30
// C9.
TEST(CardCodec, UserCodes) {
    struct Case {
        QString code;
        QByteArray bytes;
        QString readBack;
    };
    const Case cases[] = {{"05", Hex("30 35"), "05"}, {"5", Hex("30 35"), "05"},
                          {"31", Hex("30 4F"), "31"}, {"32", Hex("30 30"), "32"},
                          {"00", Hex("30 C9"), "00"}, {"99", Hex("30 93"), "99"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        const QByteArray bytes = UserCodeToBytes(c.code);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(BytesToUserCode(bytes.at(0), bytes.at(1)), c.readBack);
    }
    // Two bytes 31 30 read as (1 * 256) + 0 after the offset, so 256, beyond what UserCodeToBytes
    // accepts.
    EXPECT_EQ(BytesToUserCode(0x31, 0x30), QString("256"));
    // Refused: empty text, values above 99, letters and a minus sign.
    for (const char* bad : {"", "100", "x1", "-1"}) {
        EXPECT_THROW(UserCodeToBytes(bad), PayloadError) << bad;
    }
}

TEST(CardRequests, SimplePayloads) {
    RequestC1ReadCardFrame frame;
    frame.SetFrameNo(66);
    frame.DoPacking();
    // Frame 66 is 0x42, sent as 30 72 with 0x30 added to each byte.
    EXPECT_EQ(frame.CmdData(), Hex("30 72"));

    RequestC3DeleteCards del;
    EXPECT_TRUE(del.AddCard("16777214"));
    del.DoPacking();
    // The payload starts with the card count plus 0x30 in two bytes, then four bytes per card.
    EXPECT_EQ(del.CmdData(), Hex("30 31 46 A7 A2 44"));

    RequestC5SetAddMaster add;
    add.SetMasterCardAdd("00012345");
    add.DoPacking();
    // Both master commands send 30 followed by the four card bytes of 00012345.
    EXPECT_EQ(add.CmdData(), Hex("30 30 31 53 75"));
    RequestC6SetDeleteMaster remove;
    remove.SetMasterCardDelete("00012345");
    remove.DoPacking();
    EXPECT_EQ(remove.CmdData(), Hex("30 30 31 53 75"));

    RequestC7AddCard one;
    one.AddCard("16777214", "5");
    one.DoPacking();
    EXPECT_EQ(one.CmdData(), Hex("30 31 46 A7 A2 44 30 35"));
}

// Fifteen cards of six bytes each plus a two-byte count make 92 bytes; the count byte 0x3F is 0x30
// + 15.
TEST(CardRequests, FifteenCardsInOneC4) {
    RequestC4AddCards cmd;
    for (int i = 0; i < RequestC4AddCards::kCardsPerFrame; ++i) {
        ASSERT_TRUE(cmd.AddCard(QString::number(10000000 + i), QString::number(i == 14 ? 32 : i)));
    }
    cmd.DoPacking();
    const QByteArray& d = cmd.CmdData();
    ASSERT_EQ(d.size(), 92);
    EXPECT_EQ(d.at(0), '0');
    EXPECT_EQ(static_cast<quint8>(d.at(1)), 0x3F);
    // The last record sits at offset 2 + 14 * 6 = 86.
    EXPECT_EQ(d.mid(2, 6), Hex("40 30 30 30 30 C9"));   // 10000000, user code 0
    EXPECT_EQ(d.mid(86, 6), Hex("40 30 30 44 30 30"));  // 10000014, user code 32
}

// Both lists hold kMaxCardsPerCmd (21) cards and refuse the 22nd; CardNos returns empty text for
// an index past the end.
TEST(CardRequests, CapacityOf21) {
    RequestC4AddCards add;
    RequestC3DeleteCards del;
    for (int i = 0; i < kMaxCardsPerCmd; ++i) {
        EXPECT_TRUE(add.AddCard(QString::number(i), "1"));
        EXPECT_TRUE(del.AddCard(QString::number(i)));
    }
    EXPECT_FALSE(add.AddCard("99", "1"));
    EXPECT_FALSE(del.AddCard("99"));
    EXPECT_EQ(add.CardCount(), 21);
    EXPECT_EQ(add.CardNos(20), QString("20"));
    EXPECT_TRUE(add.CardNos(21).isEmpty());
    add.DoPacking();
    EXPECT_EQ(add.CmdData().size(), 2 + 21 * 6);
    EXPECT_EQ(add.CmdData().at(1), char(0x30 + 21));
}

// Card text is checked only when packing, and a master command packed without its card is refused
// too.
TEST(CardRequests, BadCardRefusedAtPacking) {
    RequestC7AddCard cmd;
    cmd.AddCard("1234567A", "01");
    EXPECT_THROW(cmd.DoPacking(), PayloadError);
    RequestC5SetAddMaster master;
    EXPECT_THROW(master.DoPacking(), PayloadError);
}

// The card number 16777215 in a master field reads as none and comes back as eight zeros.
TEST(CmdC0, AccessInformation) {
    auto reply = ReplyFor(0xC0, Hex("30 31 31 53 30 30 31 53 46 A7 A2 45"));
    auto* r = ReplyAs<ReplyC0AccessInfo>(reply);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->HasAccess());
    EXPECT_EQ(r->CardCount(), 123);
    EXPECT_EQ(r->MasterCardAdd(), QString("00000123"));
    EXPECT_EQ(r->MasterCardDelete(), QString("00000000"));  // "16777215": none set

    auto none = ReplyFor(0xC0, Hex("30 30 30 30 46 A7 A2 45 46 A7 A2 45"));
    EXPECT_FALSE(ReplyAs<ReplyC0AccessInfo>(none)->HasAccess());
    EXPECT_EQ(ReplyAs<ReplyC0AccessInfo>(none)->MasterCardAdd(), QString("00000000"));
}

QByteArray Record(const char* card, const char* user) {
    return Hex(card) + Hex(user);
}

TEST(CmdC1, CardListFrames) {
    struct Case {
        const char* name;
        QByteArray payload;
        int frameNo;
        QStringList cards;
        QStringList users;
    };
    // Each record is four card bytes then two user code bytes; the replace sets the last card
    // byte, so records 10 and 11 carry 3A and 3B.
    QByteArray twelve = Hex("30 30 72");  // frame 66
    for (int i = 0; i < 12; ++i)
        twelve += Record("30 30 30 30", "30 31").replace(3, 1, QByteArray(1, char(0x30 + i)));
    QByteArray many = Hex("30 30 31");  // frame 1, 25 records
    for (int i = 0; i < 25; ++i)
        many += Record("30 30 30 31", "30 32");

    // In the mixed case records with user code FF FF or FF FE and the card 16777215 are dropped,
    // and the two trailing bytes make no whole record; the last frame keeps ten of its twelve
    // records, and a frame of 25 records yields only 21.
    const Case cases[] = {
        {"mixed",
         Hex("30 30 30") + Record("46 A7 A2 44", "30 35") + Record("30 30 30 31", "FF FF") +
             Record("30 30 30 32", "FF FE") + Record("46 A7 A2 45", "30 35") +
             Record("30 30 30 33", "30 30") + Record("30 30 30 34", "30 C9") + Hex("31 32"),
         0,
         {"16777214", "00000003", "00000004"},
         {"05", "32", "00"}},
        {"last frame",
         twelve,
         66,
         {"00000000", "00000001", "00000002", "00000003", "00000004", "00000005", "00000006",
          "00000007", "00000008", "00000009"},
         QStringList(10, "01")},
        {"surplus ignored", many, 1, QStringList(21, "00000001"), QStringList(21, "02")},
        {"empty", Hex("30 30 32"), 2, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = ReplyFor(0xC1, c.payload);
        auto* r = ReplyAs<ReplyC1CardFrame>(reply);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->FrameNo(), c.frameNo);
        ASSERT_EQ(r->CardCount(), c.cards.size());
        for (int i = 0; i < r->CardCount(); ++i) {
            EXPECT_EQ(r->CardNos(i), c.cards[i]) << i;
            EXPECT_EQ(r->RoomNos(i), c.users[i]) << i;
        }
    }
}

TEST(CmdC8, SwipedCard) {
    auto none = ReplyFor(0xC8, Hex("30 46 A7 A2 45"));
    // Unlike C0, a swipe reply with 16777215 gives an empty card number.
    ASSERT_NE(ReplyAs<ReplyC8Swipe>(none), nullptr);
    EXPECT_TRUE(ReplyAs<ReplyC8Swipe>(none)->CardNo().isEmpty());
    auto card = ReplyFor(0xC8, Hex("30 30 31 53 75"));
    EXPECT_EQ(ReplyAs<ReplyC8Swipe>(card)->CardNo(), QString("00012345"));
}

TEST(CardReplies, ResultCodes) {
    // The result code is the second payload byte: '1' means success and any other value, such as
    // 0x05, is reported through SuccCode.
    for (quint8 code : {0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC9}) {
        auto ok = ReplyFor(code, "01");
        ASSERT_NE(ReplyAs<ResultReply>(ok), nullptr) << int(code);
        EXPECT_TRUE(ReplyAs<ResultReply>(ok)->Succeeded());
        auto refused = ReplyFor(code, "0\x05");
        EXPECT_EQ(ReplyAs<ResultReply>(refused)->SuccCode(), '\x05');
        EXPECT_FALSE(ReplyAs<ResultReply>(refused)->Succeeded());
    }
}

}  // namespace
