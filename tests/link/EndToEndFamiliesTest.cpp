// One round trip per command family through the communication thread and the simulated door
// station, each request sent with the settings its callers use.

#include "link/CardCommands.h"
#include "link/TraceCommands.h"
#include "sim/StationHandlers.h"
#include "support/SimLinkFixture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Pairs the time-out length passed to SetTimeOutLen with whether the request asks for return data,
// as CallerSettingFor hands them to Exchange.
struct CallerSetting {
    int timeOut;
    bool wantReply;
};

// Time-out and reply wish the pages give each request.
CallerSetting CallerSettingFor(const DeviceCommand& request) {
    // Codes in one case group share one setting. Any code not listed falls to the default of 2000
    // with no reply wanted.
    switch (request.CmdCode()) {
        case 0x31:
        case 0x34:
        case 0x36:
        case 0xC0:
        case 0xC3:
        case 0xC5:
        case 0xC6:
        case 0xC7:
            return {2000, true};
        case 0x33: {
            // A reference dynamic_cast throws std::bad_cast if a request carrying code 0x33 is not
            // a Request33WriteNameFrame, so a mismatch fails the test instead of reading a wrong
            // frame type.
            const auto& frame = dynamic_cast<const Request33WriteNameFrame&>(request);
            const bool large = frame.FrameType() == NameFrameType::ButtonMap ||
                               frame.FrameType() == NameFrameType::NameEntry;
            // Button-map and name-entry frames get 5000, the project-name and device-name frames
            // 2000. No 0x33 frame wants a reply, so each write is judged by its acknowledgement
            // alone.
            return {large ? 5000 : 2000, false};
        }
        case 0x35:
            return {5000, false};
        case 0x38:
        case 0x92:
            return {500, false};
        case 0x95:
        case 0x97:
            return {3000, true};
        case 0xC1:
        case 0xC2:
        case 0xC4:
        case 0xC9:
            return {10000, true};
        case 0xC8:
            return {500, true};
        default:  // 0x30, 0x90
            return {2000, false};
    }
}

// Two upper-case hexadecimal digits.
QString Hex2(quint8 byte) {
    // Width 2, base 16, fill '0', then upper case. For example, byte 0x0A becomes "a", is padded
    // to "0a" and ends as "0A".
    return QStringLiteral("%1").arg(uint(byte), 2, 16, QLatin1Char('0')).toUpper();
}

// Seeds the simulated station with names, monitors and cards. It then runs every request through
// the link's runner with the setting CallerSettingFor gives its code.
class FamilyRoundTrip : public SimLinkTest {
protected:
    // Each value set here is what a later test checks. The readings 360 and 300 feed the 0x31
    // voltages, the names at 5 and 20 must vanish after 0x35, and the cards and master card feed
    // the first 0xC0 read.
    DeviceState InitialState() const override {
        DeviceState state = SimLinkTest::InitialState();
        state.standbyReading = 360;
        state.workReading = 300;
        state.Name(5) = "[0105]Old";
        state.Name(20) = "[0220]Older";
        // Online with readings: 5, 9, 10 and 32; 6 stays offline.
        state.Monitor(5) = {true, 655, 600};
        // A standby reading of 0 is why address 9 expects a standby voltage of 0.0 later.
        state.Monitor(9) = {true, 0, 500};
        state.Monitor(32) = {true, 500, 655};
        state.Monitor(10) = {true, 771, 386};  // readings 06 03 and 03 02: doubled on the wire
        // Three cards give the count of 3 that the first 0xC0 read expects.
        state.AddCard(12345, 1);
        state.AddCard(12346, 2);
        state.AddCard(777777, 0);
        // Only the add master card is set, so the delete master card stays unset and reads back as
        // "00000000".
        state.masterCardAdd = 11111111;
        return state;
    }

    // Applies the caller setting, packs the request and hands it to the link's runner. The
    // ExchangeResult carries the success flag and any reply object.
    ExchangeResult Exchange(DeviceCommand& request) {
        const CallerSetting setting = CallerSettingFor(request);
        request.SetTimeOutLen(setting.timeOut);
        request.SetWantReturnData(setting.wantReply);
        request.DoPacking();
        return link->Runner()(request);
    }

    // Acknowledged (no reply wanted).
    bool Send(DeviceCommand& request) { return Exchange(request).succeeded; }

    // The reply of the expected class, or none.
    template <class Reply>
    std::unique_ptr<Reply> Ask(DeviceCommand& request) {
        // A failed exchange is recorded with the command code in hex but does not stop the test;
        // callers check the returned pointer for null instead.
        ExchangeResult result = Exchange(request);
        EXPECT_TRUE(result.succeeded) << "code " << Hex2(request.CmdCode()).toStdString();
        // A reply of another class gives null. The reply object stays owned by result and is
        // destroyed with it.
        if (dynamic_cast<Reply*>(result.reply.get()) == nullptr) {
            return nullptr;
        }
        // Ownership moves from result.reply to the returned pointer. The static_cast matches the
        // object's type because the dynamic_cast above already found it to be a Reply.
        return std::unique_ptr<Reply>(static_cast<Reply*>(result.reply.release()));
    }

    // SuccCode of a result-code reply answering `request`; '\0' when none came.
    char ResultCode(DeviceCommand& request) {
        // The code check below ensures the result-code reply answers this request and not another
        // command.
        const auto reply = Ask<ResultReply>(request);
        if (!reply) {
            return '\0';
        }
        EXPECT_EQ(reply->CmdCode(), request.CmdCode());
        return reply->SuccCode();
    }

    // Tag frames are read with kNoAddr as the address, name entries with their list address.
    std::unique_ptr<Reply36NameFrame> ReadFrame(char type, quint8 address) {
        Request36ReadNameFrame request;
        request.SetFrameType(type);
        request.SetNameListAddr(address);
        return Ask<Reply36NameFrame>(request);
    }

    std::unique_ptr<ReplyC0AccessInfo> AccessInfo() {
        RequestC0ReadAccessInfo request;
        return Ask<ReplyC0AccessInfo>(request);
    }

    // The cards of one 0xC1 frame as (card number, user code).
    std::vector<std::pair<QString, QString>> CardFrame(int frameNo) {
        // If no reply came, a failure is recorded and the list stays empty, so callers'
        // comparisons show the missing frame as an empty list. The frame number in the reply must
        // echo the one asked for.
        RequestC1ReadCardFrame request;
        request.SetFrameNo(frameNo);
        const auto reply = Ask<ReplyC1CardFrame>(request);
        std::vector<std::pair<QString, QString>> cards;
        EXPECT_NE(reply, nullptr);
        if (reply) {
            EXPECT_EQ(reply->FrameNo(), frameNo);
            for (int i = 0; i < reply->CardCount(); ++i) {
                cards.emplace_back(reply->CardNos(i), reply->RoomNos(i));
            }
        }
        return cards;
    }
};

// Each value written is checked twice: once in the reply that reads it back and once in the
// station's own state.
TEST_F(FamilyRoundTrip, InformationParametersTagsAndNameList) {
    StartLinked();

    // 0x30 then 0x31: the parameters come back and the station holds them.
    Request30WriteParams write;
    // The parameter version '1' must come back unchanged in the 0x31 reply.
    write.SetParamVer('1');
    const StationParams sent{.monTime = 120,
                             .cameraSwitchTime = 45,
                             .waitTime = 600,
                             .talkTime = 90,
                             .unlockTime = 99,
                             .monSpeak = 0,
                             .monUnlock = 3,
                             .unlockRelay = 1,
                             .ringNum = 4};
    write.SetParams(sent);
    ASSERT_TRUE(Send(write));
    // The positional initialiser follows the field order, so equality with the station's copy
    // checks that every field landed in its own place.
    const StationParams expected{120, 45, 600, 90, 99, 0, 3, 1, 4};
    EXPECT_EQ(station->State().params, expected);
    Request31ReadInfo read;
    const auto info = Ask<Reply31Info>(read);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ParamVer(), '1');
    EXPECT_EQ(info->Params(), sent);
    EXPECT_EQ(info->HDVersion(), QStringLiteral("KV450-HW-V2.1"));
    EXPECT_EQ(info->SoftVersion(), QStringLiteral("V2.05"));
    EXPECT_EQ(info->Model(), QStringLiteral("KV450-SIM"));
    EXPECT_EQ(info->Serial(), QStringLiteral("1217123456"));
    EXPECT_DOUBLE_EQ(info->StandbyVoltage(), 14.41953125);  // 360 * 57 / 2048 + 4.4
    EXPECT_DOUBLE_EQ(info->WorkVoltage(), 13.649609375);    // 300 * 57 / 2048 + 5.3

    // 0x33 tags and the panel frame, then 0x36 reads them back.
    QByteArray map(kMapStrLen, char(0xFF));
    // Every byte is 0xFF except three set ones. The same map goes out with every tag, but only the
    // button-map read-back compares it.
    map[0] = char(0x34);
    map[31] = char(0x35);
    map[33] = char(0x36);
    struct Tag {
        char type;
        QString text;  // project or device name
        QByteArray panel;
    };
    // Each tag frame carries the text as both project and device name, plus the panel bytes, which
    // may be empty; the frame type decides which field is checked.
    const Tag tags[] = {
        {NameFrameType::ProjectName, QStringLiteral("R\u00e9sidence S\u00fcd"), {}},
        {NameFrameType::DeviceName, QStringLiteral("Block B"), {}},
        {NameFrameType::ButtonMap, {}, "2S04S12---"},
    };
    for (const Tag& tag : tags) {
        SCOPED_TRACE(tag.type);
        Request33WriteNameFrame frame;
        frame.SetFrameType(tag.type);
        frame.SetProjectName(tag.text);
        frame.SetDeviceName(tag.text);
        frame.SetMapType(tag.panel);
        frame.SetMapStr(map);
        ASSERT_TRUE(Send(frame));
        const auto back = ReadFrame(tag.type, Request36ReadNameFrame::kNoAddr);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->FrameType(), tag.type);
        switch (tag.type) {
            case NameFrameType::ProjectName:
                EXPECT_EQ(back->ProjectName(), tag.text);
                // Both directions are checked: the reply text must equal the non-ASCII input, and
                // the station's stored bytes must equal SimBytes of it.
                EXPECT_EQ(station->State().projectName, SimBytes(tag.text));
                break;
            case NameFrameType::DeviceName:
                EXPECT_EQ(back->DeviceName(), tag.text);
                EXPECT_EQ(station->State().deviceName, SimBytes(tag.text));
                break;
            default:
                EXPECT_EQ(back->MapType(), tag.panel);
                EXPECT_EQ(back->MapStr(), map);
                EXPECT_EQ(station->State().buttonMap, map);
                break;
        }
    }

    // 0x35 clears the name list; 0x33 entries, 0x34 presence and 0x36 read them back.
    Request35StartNameList clear;
    // The names the fixture put at 5 and 20 must be gone after the clear.
    ASSERT_TRUE(Send(clear));
    EXPECT_TRUE(station->State().Name(5).isEmpty());
    EXPECT_TRUE(station->State().Name(20).isEmpty());
    struct Entry {
        int address;
        QString text;
        QString stored;  // as the station keeps it: cut to 20 bytes
    };
    // Addresses 1 and 32 are the ends of the range 1..32. At 14, the six bytes "[0214]" plus
    // fourteen bytes "A name longer " make the 20 bytes kept.
    const Entry entries[] = {
        {1, QStringLiteral("[0101]Adams"), QStringLiteral("[0101]Adams")},
        {7, QStringLiteral("[0107]\u00c9lise"), QStringLiteral("[0107]\u00c9lise")},
        {14, QStringLiteral("[0214]A name longer than twenty bytes"),
         QStringLiteral("[0214]A name longer ")},
        {32, QStringLiteral("[0332]Zed"), QStringLiteral("[0332]Zed")},
    };
    Request34ReadNameIndex presence;
    // Before any write, no address in 1..32 may show an entry, which confirms the clear.
    auto before = Ask<Reply34NameIndex>(presence);
    ASSERT_NE(before, nullptr);
    for (int a = 1; a <= 32; ++a) {
        EXPECT_FALSE(before->HasNameEntry(a)) << a;
    }
    for (const Entry& entry : entries) {
        Request33WriteNameFrame frame;
        frame.SetFrameType(NameFrameType::NameEntry);
        frame.SetNameListAddr(quint8(entry.address));
        frame.SetNameStr(entry.text);
        ASSERT_TRUE(Send(frame)) << entry.address;
    }
    const auto after = Ask<Reply34NameIndex>(presence);
    ASSERT_NE(after, nullptr);
    for (int a = 1; a <= 32; ++a) {
        // Only the four written addresses may show an entry afterwards.
        const bool written = a == 1 || a == 7 || a == 14 || a == 32;
        EXPECT_EQ(after->HasNameEntry(a), written) << a;
    }
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.address);
        const auto back = ReadFrame(NameFrameType::NameEntry, quint8(entry.address));
        ASSERT_NE(back, nullptr);
        // Address 32 is read back as 0, like the 0x95 and 0x97 replies later; every other address
        // comes back as written.
        EXPECT_EQ(back->NameListAddr(), entry.address == 32 ? 0 : entry.address);
        EXPECT_EQ(back->NameStr(), entry.stored);
        EXPECT_EQ(SimText(station->State().Name(entry.address)), entry.stored);
    }

    // 0x38: its outcome is not examined; the station counts it.
    Request38UpdateAllDevices updateAll;
    // The exchange result is ignored. WaitUntil polls the station until its update counter reaches
    // exactly 1.
    Exchange(updateAll);
    EXPECT_TRUE(WaitUntil([&] { return station->State().updateAllCount == 1; }));
}

TEST_F(FamilyRoundTrip, TraceAndMonitors) {
    StartLinked();

    // 0x90 starts the station's trace; its frames are collected in the order sent.
    station->SetTraceInterval(25);
    Request90StartTrace start;
    Exchange(start);
    // Discards any frames collected earlier, then turns collection on, so only frames from this
    // trace are checked.
    link->ClearTraceFrames();
    link->SetTracing(true);
    EXPECT_TRUE(station->State().tracing);
    std::vector<std::unique_ptr<Reply91TraceFrame>> records;
    // Each poll drains the link's collected frames into records until at least four have arrived.
    ASSERT_TRUE(WaitUntil([&] {
        for (auto& record : link->TakeTraceFrames()) {
            records.push_back(std::move(record));
        }
        return records.size() >= 4;
    }));
    // A snapshot of the state lets each payload be regenerated for comparison.
    const DeviceState state = station->State();
    int previous = -1;
    for (const auto& record : records) {
        // The generated transfers carry their sequence number as the first data byte.
        const int sequence = record->TransData().left(2).toInt(nullptr, 16);
        SCOPED_TRACE(sequence);
        EXPECT_GT(sequence, previous);
        previous = sequence;
        // In the regenerated payload, byte 1 is the success flag, bytes 2 to 4 are source,
        // destination and code, and the rest is the data as upper-case hex.
        const QByteArray sent = GenerateTracePayload(state, quint32(sequence));
        EXPECT_EQ(record->TransSucc(), quint8(sent.at(1)));
        EXPECT_EQ(record->SrcAddr(), Hex2(quint8(sent.at(2))));
        EXPECT_EQ(record->DestAddr(), Hex2(quint8(sent.at(3))));
        EXPECT_EQ(record->TransCode(), Hex2(quint8(sent.at(4))));
        EXPECT_EQ(record->TransData(), QString::fromLatin1(sent.mid(5).toHex().toUpper()));
    }
    // 0x92: the page stops collecting first, then stops the station.
    link->SetTracing(false);
    Request92StopTrace stop;
    // Once 0x92 is acknowledged, the station's tracing flag must be cleared.
    EXPECT_TRUE(Send(stop));
    EXPECT_FALSE(station->State().tracing);

    // 0x95 and 0x97 per address (32 reads back as 0); voltages with the monitor corrections.
    struct Monitor {
        int address;
        bool online;
        double standby;
        double work;
    };
    const Monitor monitors[] = {
        {5, true, 20.04, 18.24},  // 655 and 600
        {6, false, 0.0, 0.0},     // no answer: 80 80 80 80
        {9, true, 0.0, 14.9},     // standby 0 is "not measured": working as measured
        {10, true, 23.91, 11.09},
        {32, true, 14.86, 14.36},  // 500 and 655: working forced below standby
    };
    for (const Monitor& m : monitors) {
        SCOPED_TRACE(m.address);
        // Address 32 goes out as 32 but is expected back as 0.
        const int wireAddress = m.address == 32 ? 0 : m.address;
        Request95MonitorOnline online;
        online.SetFDAddr(m.address);
        const auto onlineReply = Ask<Reply95MonitorOnline>(online);
        ASSERT_NE(onlineReply, nullptr);
        EXPECT_EQ(onlineReply->MonitorAddress(), wireAddress);
        EXPECT_EQ(onlineReply->Online(), m.online);

        Request97MonitorVoltages diagnose;
        diagnose.SetFDAddr(m.address);
        const auto voltages = Ask<Reply97MonitorVoltages>(diagnose);
        ASSERT_NE(voltages, nullptr);
        EXPECT_EQ(voltages->MonitorAddress(), wireAddress);
        EXPECT_EQ(voltages->Online(), m.online);
        // A 1e-9 tolerance means the corrected voltages must equal these decimals up to rounding,
        // not merely approximately.
        EXPECT_NEAR(voltages->StandByVoltage(), m.standby, 1e-9);
        EXPECT_NEAR(voltages->WorkVoltage(), m.work, 1e-9);
    }
}

TEST_F(FamilyRoundTrip, AccessCards) {
    StartLinked();
    using Cards = std::vector<std::pair<QString, QString>>;
    // Renders the station's cards as the replies show them: the number through SimCardText and the
    // user code as two digits, so user code 5 becomes "05".
    auto stationCards = [&] {
        Cards cards;
        for (const auto& [number, userCode] : station->State().Cards()) {
            cards.emplace_back(SimCardText(number),
                               QString::number(userCode).rightJustified(2, QLatin1Char('0')));
        }
        return cards;
    };

    // 0xC0: count and master cards; an unset master card reads "00000000".
    auto access = AccessInfo();
    ASSERT_NE(access, nullptr);
    EXPECT_TRUE(access->HasAccess());
    EXPECT_EQ(access->CardCount(), 3);
    EXPECT_EQ(access->MasterCardAdd(), QStringLiteral("11111111"));
    EXPECT_EQ(access->MasterCardDelete(), QStringLiteral("00000000"));

    // 0xC2 clears; 0xC4 adds 15 cards in one frame; 0xC1 frame 0 reads them back.
    RequestC2ClearCards clear;
    // '1' is the success code; the refusing station later answers '0'.
    ASSERT_EQ(ResultCode(clear), '1');
    EXPECT_EQ(station->State().CardCount(), 0);
    Cards added;
    // Worked values: i = 0 gives "00000001" with user code "01"; i = 13 gives 12340091 with "32";
    // i = 14 gives "16777214" with "00".
    for (int i = 0; i < RequestC4AddCards::kCardsPerFrame; ++i) {
        const QString userCode = i < 13 ? QString::number(i + 1).rightJustified(2, QLatin1Char('0'))
                                 : i == 13 ? QStringLiteral("32")
                                           : QStringLiteral("00");
        const QString number = i == 0    ? QStringLiteral("00000001")
                               : i == 14 ? QStringLiteral("16777214")
                                         : QString::number(12340000 + 7 * i);
        added.emplace_back(number, userCode);
    }
    RequestC4AddCards add;
    for (const auto& [number, userCode] : added) {
        // AddCard reports whether the card fits; all kCardsPerFrame cards must fit in one frame.
        ASSERT_TRUE(add.AddCard(number, userCode));
    }
    ASSERT_EQ(ResultCode(add), '1');
    // A full frame's packed data must be exactly 92 bytes.
    EXPECT_EQ(add.CmdData().size(), 92);
    EXPECT_EQ(stationCards(), added);
    EXPECT_EQ(CardFrame(0), added);
    access = AccessInfo();
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->CardCount(), 15);

    // 0xC3 deletes one: its slot is skipped when read.
    RequestC3DeleteCards remove;
    // Deletes the fourth added card. The station and frame 0 must then list the others in their
    // original order.
    remove.AddCard(added[3].first);
    ASSERT_EQ(ResultCode(remove), '1');
    added.erase(added.begin() + 3);
    EXPECT_EQ(stationCards(), added);
    EXPECT_EQ(CardFrame(0), added);

    // 0xC5 and 0xC6 set the master cards.
    RequestC5SetAddMaster masterAdd;
    masterAdd.SetMasterCardAdd(QStringLiteral("12345678"));
    EXPECT_EQ(ResultCode(masterAdd), '1');
    RequestC6SetDeleteMaster masterDel;
    masterDel.SetMasterCardDelete(QStringLiteral("00000042"));
    EXPECT_EQ(ResultCode(masterDel), '1');
    access = AccessInfo();
    ASSERT_NE(access, nullptr);
    // The fifteen added cards minus the one deleted leave 14.
    EXPECT_EQ(access->CardCount(), 14);
    EXPECT_EQ(access->MasterCardAdd(), QStringLiteral("12345678"));
    EXPECT_EQ(access->MasterCardDelete(), QStringLiteral("00000042"));

    // 0xC7 adds one card after the last slot used: frame 1.
    RequestC7AddCard single;
    // The fifteen slots of frame 0 count as used, the deleted one included, so the new card must
    // appear alone in frame 1.
    single.AddCard(QStringLiteral("00777777"), QStringLiteral("05"));
    ASSERT_EQ(ResultCode(single), '1');
    EXPECT_EQ(CardFrame(1), (Cards{{QStringLiteral("00777777"), QStringLiteral("05")}}));

    // 0xC8 reports a swipe until 0xC9 forgets it.
    station->Swipe(54321);
    RequestC8ReadSwipe swiped;
    auto card = Ask<ReplyC8Swipe>(swiped);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->CardNo(), QStringLiteral("00054321"));
    RequestC9ResetSwipe forget;
    EXPECT_EQ(ResultCode(forget), '1');
    card = Ask<ReplyC8Swipe>(swiped);
    ASSERT_NE(card, nullptr);
    // After 0xC9, the same 0xC8 request reads an empty card number.
    EXPECT_TRUE(card->CardNo().isEmpty());

    // A refusing station: every result-code command reaches the caller with its code, and
    // nothing changes.
    station->Swipe(999);
    station->UpdateFaults([](SimFaults& f) { f.refusedCardCode = "0"; });
    const DeviceState before = station->State();
    std::vector<std::unique_ptr<DeviceCommand>> refused;
    refused.push_back(std::make_unique<RequestC2ClearCards>());
    refused.push_back(std::make_unique<RequestC3DeleteCards>());
    // back() is the request just pushed, so the cast matches its type; the same holds for each
    // cast below.
    static_cast<RequestC3DeleteCards&>(*refused.back()).AddCard(added[0].first);
    refused.push_back(std::make_unique<RequestC4AddCards>());
    static_cast<RequestC4AddCards&>(*refused.back())
        .AddCard(QStringLiteral("00000777"), QStringLiteral("01"));
    refused.push_back(std::make_unique<RequestC5SetAddMaster>());
    static_cast<RequestC5SetAddMaster&>(*refused.back()).SetMasterCardAdd(QStringLiteral("00000001"));
    refused.push_back(std::make_unique<RequestC6SetDeleteMaster>());
    static_cast<RequestC6SetDeleteMaster&>(*refused.back()).SetMasterCardDelete(QStringLiteral("00000001"));
    refused.push_back(std::make_unique<RequestC7AddCard>());
    static_cast<RequestC7AddCard&>(*refused.back())
        .AddCard(QStringLiteral("00000778"), QStringLiteral("02"));
    refused.push_back(std::make_unique<RequestC9ResetSwipe>());
    for (const auto& request : refused) {
        // Each refused command must deliver '0' to the caller, with its code in hex on failure.
        EXPECT_EQ(ResultCode(*request), '0') << Hex2(request->CmdCode()).toStdString();
    }
    // The whole station state must equal the snapshot, so no refused command changed anything.
    EXPECT_TRUE(station->State() == before);
    // Clears the faults so the final clear is answered normally.
    station->ClearFaults();

    // 0xC2 clears them all.
    ASSERT_EQ(ResultCode(clear), '1');
    EXPECT_EQ(station->State().CardCount(), 0);
    access = AccessInfo();
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->CardCount(), 0);
    // After the clear, frame 0 must hold no cards.
    EXPECT_TRUE(CardFrame(0).empty());
}

}  // namespace
