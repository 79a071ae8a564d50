// The card operations against the simulated door station.

#include <QFile>
#include <QTemporaryDir>

#include "device/CardFile.h"
#include "link/CardCommands.h"
#include "ops/CardOps.h"
#include "ops/OpCancelled.h"
#include "support/SampleStation.h"
#include "support/StationFixture.h"

namespace {

// Pads to at least eight digits and never cuts: 42 gives "00000042", while a nine-digit number
// stays nine digits.
QString Card(qint64 n) {
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

// User codes cycle through 00 to 32 (i % 33), and numbers count up from 02000000. So i = 15 gives
// code "15" and card "02000015", and i = 33 wraps back to code "00".
CardList FileCards(int count) {
    CardList cards;
    for (int i = 0; i < count; ++i)
        cards.emplace_back(QStringLiteral("%1").arg(i % 33, 2, 10, QLatin1Char('0')),
                           Card(2000000 + i));
    return cards;
}

// The codes of the requests the operation sent, in order.
template <class Sent>
std::vector<quint8> Codes(const std::vector<Sent>& sent) {
    // Keeps only the command code of each recorded request, in sending order, so that a test can
    // compare the whole command sequence in one check.
    std::vector<quint8> codes;
    for (const auto& s : sent)
        codes.push_back(s.code);
    return codes;
}

// Returns the OpCancelled the operation threw, or nullopt when it finished without one. An
// OpFailure caught here is reported as a test failure, because a cancel must not surface as a
// failure. Exceptions of any other type pass through.
template <class F>
std::optional<OpCancelled> CancelOf(F&& op) {
    try {
        op();
    } catch (const OpFailure&) {
        ADD_FAILURE() << "a cancel taken for a failure";
    } catch (const OpCancelled& cancelled) {
        return cancelled;
    }
    return std::nullopt;
}

// Returns the OpFailure the operation threw, or nullopt when it completed. Exceptions of other
// types are not caught, so tests that expect a CardBatchFailure catch it themselves.
template <class F>
std::optional<OpFailure> FailureOf(F&& op) {
    try {
        op();
    } catch (const OpFailure& failure) {
        return failure;
    }
    return std::nullopt;
}

}  // namespace

// Backs a station with `count` cards up and checks the exchanges, the progress and the file.
class CardBackupTest : public OpsStationTest {
protected:
    // Starts the sample station before calling Runner(), so that `sent` records every exchange of
    // the backup. A station with no cards is answered by 0xC0 alone. For any other count, every
    // read frame is expected to be asked for.
    void CheckBackup(int count) {
        StartStation(StationWithCards(count));
        QTemporaryDir dir;
        RecordingProgress progress;
        const QString file = dir.filePath(QStringLiteral("backup.acd"));
        const auto read = BackupCardsToFile(Runner(), file, progress);
        ASSERT_TRUE(read.has_value());

        // 0xC0, then one 0xC1 per 15 slots until every card arrived; none for no cards.
        const size_t frames = count == 0 ? 0 : kCardReadFrames;
        ASSERT_EQ(sent.size(), 1 + frames);
        EXPECT_EQ(sent.front().code, 0xC0);
        for (size_t i = 1; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].code, 0xC1);
            // The second header byte of each read frame is '0' plus the frame's position among the
            // 0xC1 requests. The first frame carries 0x30, and the third carries 0x32.
            EXPECT_EQ(sent[i].head.at(1), char(0x30 + i - 1));
            EXPECT_EQ(sent[i].timeOut, 10000);
        }
        // The progress counts cards, not frames: its maximum and its final position both equal the
        // card count, and it is finished exactly once.
        EXPECT_EQ(progress.maximum, count);
        EXPECT_EQ(progress.position, count);
        EXPECT_EQ(progress.doneCalls, 1);

        QString add, del;
        const CardList saved = LoadCardFile(file, add, del);
        // The backup file stores the station's two master cards beside the list. The sample
        // station's add master card is 11111111, which the restore test also checks.
        EXPECT_EQ(add, "11111111");
        EXPECT_EQ(del, "00000000");
        // Cards() gives pairs of number and user code in station order. The saved list must match
        // them in the same order, with the code padded to two digits (5 becomes "05").
        const auto expected = Station().State().Cards();
        ASSERT_EQ(saved.size(), expected.size());
        for (size_t i = 0; i < saved.size(); ++i) {
            EXPECT_EQ(saved[i].CardNo(), Card(expected[i].first));
            EXPECT_EQ(saved[i].UserCode(),
                      QStringLiteral("%1").arg(expected[i].second, 2, 10, QLatin1Char('0')));
        }
    }
};

TEST_F(CardBackupTest, NoCards) {
    CheckBackup(0);
}

TEST_F(CardBackupTest, AThousandCards) {
    CheckBackup(1000);
}

// Forty slots with one deleted leave 39 cards. Three frames of 15 slots cover all 40 slots, so the
// read stops after the third 0xC1 rather than asking for every frame.
TEST_F(OpsStationTest, ReadingSkipsDeletedSlotsAndStopsOnceEveryCardArrived) {
    DeviceState s = StationWithCards(40);
    s.DeleteCard(10000001);
    StartStation(s);
    RecordingProgress progress;
    const auto read = ReadDeviceCardList(Runner(), progress);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->cards.size(), 39u);
    // The deleted card 10000001 leaves an empty slot that is skipped, so the list's second row is
    // the next card, 10000002.
    EXPECT_EQ(read->cards[1].CardNo(), "10000002");
    EXPECT_EQ(Codes(sent), (std::vector<quint8>{0xC0, 0xC1, 0xC1, 0xC1}));
    EXPECT_EQ(progress.steps, QStringList{"Uploading"});
}

TEST_F(OpsStationTest, StationGoingQuietMidBackupLeavesNoFile) {
    StartStation(StationWithCards(100));
    QTemporaryDir dir;
    const QString file = dir.filePath("never.acd");
    // The station answers up to the first 0xC1 and then goes silent. The failure is thrown before
    // anything is written, so no backup file is left behind.
    Station().UpdateFaults([](SimFaults& f) { f.quietAfterCode = 0xC1; });
    RecordingProgress progress;
    const auto failure = FailureOf([&] { BackupCardsToFile(Runner(), file, progress); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->Text(), "Upload failed,Please try again!");
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(OpsStationTest, RestoreOfSixteenCardsClearsThenWritesTwoFrames) {
    StartStation(StationWithCards(5));
    const CardList cards = FileCards(16);
    RecordingProgress progress;
    EXPECT_EQ(RestoreCards(Runner(), cards, progress), 16);

    // The old cards are cleared with 0xC2 first. The 16 cards then go out as one frame of 15 and
    // one frame of 1, and each frame's second header byte is '0' plus its card count.
    EXPECT_EQ(Codes(sent), (std::vector<quint8>{0xC2, 0xC4, 0xC4}));
    EXPECT_EQ(sent[1].head.at(1), char(0x30 + 15));
    EXPECT_EQ(sent[2].head.at(1), char(0x30 + 1));
    for (const auto& s : sent) {
        EXPECT_EQ(s.timeOut, 10000);
        EXPECT_TRUE(s.wantReply);
    }
    EXPECT_EQ(progress.maximum, 5);
    EXPECT_EQ(progress.steps, QStringList{"Downloading"});
    EXPECT_EQ(progress.doneCalls, 1);

    const auto after = Station().State();
    ASSERT_EQ(after.CardCount(), 16);
    // FileCards gives the first card number 2000000 with user code 0, and the sixteenth card
    // 2000015 with code 15.
    EXPECT_EQ(after.Cards().front(), std::make_pair(qint64(2000000), 0));
    EXPECT_EQ(after.Cards().back(), std::make_pair(qint64(2000015), 15));
    EXPECT_EQ(after.masterCardAdd, 11111111) << "master cards are not written";
}

// With an empty list the restore still clears the station, which leaves it with no cards at all.
TEST_F(OpsStationTest, RestoreOfNoCardsOnlyClears) {
    StartStation(StationWithCards(5));
    RecordingProgress progress;
    EXPECT_EQ(RestoreCards(Runner(), {}, progress), 0);
    EXPECT_EQ(Codes(sent), std::vector<quint8>{0xC2});
    EXPECT_EQ(progress.maximum, 3);
    EXPECT_EQ(Station().State().CardCount(), 0);

    // The card file page's download of an empty list sends nothing at all.
    sent.clear();
    // Unlike RestoreCards, DownloadCardsToDevice with an empty list neither clears nor writes.
    EXPECT_EQ(DownloadCardsToDevice(Runner(), {}, progress), 0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(OpsStationTest, RefusedSecondFrameSaysHowManyCardsWereWritten) {
    StartStation(StationWithCards(5));
    // Exchanges are counted from zero, so n == 2 is the third exchange. The clear and the first
    // frame of 15 go through, and only the frame with the sixteenth card is refused.
    beforeExchange = [this](int n) {
        if (n == 2)  // the second 0xC4, after the clear and the first frame
            Station().UpdateFaults([](SimFaults& f) { f.refusedCardCode = "0"; });
    };
    RecordingProgress progress;
    try {
        RestoreCards(Runner(), FileCards(16), progress);
        FAIL() << "the restore succeeded";
    } catch (const CardBatchFailure& failure) {
        EXPECT_EQ(failure.Text(),
                  "Download failed,Please try again! The door station answered \"0\": it "
                  "refused the command (no access control, or a card number it does not take).");
        // Fifteen cards are confirmed, and the one card of the refused frame is counted as
        // unconfirmed. The station's count is read after the failure and confirms 15.
        EXPECT_EQ(failure.cardsDone, 15);
        EXPECT_EQ(failure.cardsTotal, 16);
        EXPECT_EQ(failure.cardsUnconfirmed, 1);
        EXPECT_EQ(failure.stationCount, 15) << "read after the failure";
    }
    EXPECT_EQ(Station().State().CardCount(), 15);
    EXPECT_EQ(progress.doneCalls, 0) << "the caller hides the progress";
}

// A cancel asked for during a step is taken before the next frame: the frames sent stay done.
TEST_F(OpsStationTest, CancelledBackupStopsBetweenFramesAndSavesNothing) {
    StartStation(StationWithCards(100));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("never.acd"));
    RecordingProgress progress;
    // Call 1 reports position 0, and calls 2 to 31 report the 30 cards of the first two frames.
    // The cancel is therefore taken before the third 0xC1 is sent.
    progress.cancelAtCall = 31;  // position 0, then the 30 cards of the first two frames
    const auto cancelled = CancelOf([&] { BackupCardsToFile(Runner(), file, progress); });
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_EQ(cancelled->LanguageKey(), "APP_CardReadCancelled");
    EXPECT_EQ(cancelled->done, 30);
    EXPECT_EQ(cancelled->total, 100);
    EXPECT_EQ(cancelled->Text(),
              "Cancelled: 30 of 100 cards were read; the cards read were not used.");
    EXPECT_EQ(Codes(sent), (std::vector<quint8>{0xC0, 0xC1, 0xC1}));
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(OpsStationTest, CancelledRestoreStopsBetweenFramesAndSaysHowManyWereWritten) {
    StartStation(StationWithCards(5));
    RecordingProgress progress;
    // Positions 2 and 3, the frames built, then the first two frames accepted.
    progress.cancelAtCall = 5;
    const auto cancelled = CancelOf([&] { RestoreCards(Runner(), FileCards(100), progress); });
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_EQ(cancelled->LanguageKey(), "APP_CardWriteCancelled");
    EXPECT_EQ(cancelled->done, 30);
    EXPECT_EQ(cancelled->total, 100);
    EXPECT_TRUE(cancelled->Text().startsWith("Cancelled: 30 of 100 cards were written"))
        << cancelled->Text().toStdString();
    EXPECT_EQ(Codes(sent), (std::vector<quint8>{0xC2, 0xC4, 0xC4}));
    const auto after = Station().State();
    EXPECT_EQ(after.CardCount(), 30) << "after the clear, the cards written and no others";
    EXPECT_TRUE(after.HasCard(2000029));
    EXPECT_FALSE(after.HasCard(2000030));
}

TEST_F(OpsStationTest, FailuresOfClearAndWriteBeforeAnyCard) {
    StartStation(StationWithCards(5));
    // A refused clear stops before any card: the station keeps its own.
    Station().UpdateFaults([](SimFaults& f) { f.refusedCardCode = "2"; });
    RecordingProgress progress;
    auto failure = FailureOf([&] { RestoreCards(Runner(), FileCards(3), progress); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->Text(), "Clear Access Data Failure,Please try again!");
    EXPECT_EQ(Station().State().CardCount(), 5);

    // A list with a card the station cannot take is refused before the clear.
    Station().ClearFaults();
    sent.clear();
    CardList bad = FileCards(3);
    // A four-digit number fails the length check. That check runs before the first exchange, which
    // is why `sent` stays empty.
    bad.emplace_back("01", "1234");
    failure = FailureOf([&] { RestoreCards(Runner(), bad, progress); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->Text(), "Card No. length must be 8! (1234)");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Station().State().CardCount(), 5);

    // A frame without any answer: the message without a code, nothing counted.
    Station().UpdateFaults([](SimFaults& f) { f.quietAfterCode = 0xC2; });
    try {
        RestoreCards(Runner(), FileCards(3), progress);
        FAIL() << "the restore succeeded";
    } catch (const CardBatchFailure& batch) {
        EXPECT_EQ(batch.Text(), "Download failed,Please try again!");
        EXPECT_EQ(batch.cardsDone, 0);
    }
}

TEST_F(OpsStationTest, SingleCardsMasterCardsAndTheirRefusals) {
    StartStation(StationWithCards(2));
    const CommandRunner run = Runner();
    // Leading and trailing blanks are trimmed before sending. The station then stores the card as
    // the number 42.
    AddSingleCard(run, " 00000042 ", "32");
    DeleteCardFromDevice(run, true, "10000000");
    // Setting the master cards sends two commands, 0xC5 and 0xC6. Like the add (0xC7) and the
    // delete (0xC3), each waits 2000 ms.
    SetMasterCards(run, {"00000007", "00000007"});  // equal master cards are accepted
    EXPECT_EQ(Codes(sent), (std::vector<quint8>{0xC7, 0xC3, 0xC5, 0xC6}));
    for (const auto& s : sent)
        EXPECT_EQ(s.timeOut, 2000);
    auto state = Station().State();
    EXPECT_TRUE(state.HasCard(42));
    EXPECT_FALSE(state.HasCard(10000000));
    EXPECT_EQ(state.masterCardAdd, 7);
    EXPECT_EQ(state.masterCardDel, 7);
    // The master cards are read back as eight-digit text, so the stored number 7 comes back as
    // "00000007".
    const MasterCards masters = ReadMasterCards(run);
    EXPECT_EQ(masters.add, "00000007");

    // Refused with the result "2": the message and what the station answered, in words.
    Station().UpdateFaults([](SimFaults& f) { f.refusedCardCode = "2"; });
    // All four single-card commands report the same refusal text for the result "2".
    const std::function<void()> refused[] = {
        [&] { AddSingleCard(run, "00000043", "00"); },
        [&] { DeleteCardFromDevice(run, true, "10000001"); },
        [&] { WriteAddMasterCard(run, "00000001"); },
        [&] { WriteDeleteMasterCard(run, "00000001"); },
    };
    for (const auto& op : refused) {
        const auto failure = FailureOf(op);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->Text(),
                  "Download failed,Please try again! The door station answered \"2\": its card "
                  "memory is full.");
    }
}

TEST_F(OpsStationTest, DeletingWithoutALinkIsNotASuccess) {
    StartStation(StationWithCards(3));
    try {
        // Without a link the batch delete fails before sending anything, and nothing counts as
        // deleted.
        DeleteCardsFromDevice(Runner(), false, {"10000000", "10000001"});
        FAIL() << "the delete succeeded";
    } catch (const CardBatchFailure& failure) {
        EXPECT_EQ(failure.LanguageKey(), "APP_DeviceOnlineError");
        EXPECT_EQ(failure.cardsDone, 0);
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Station().State().CardCount(), 3);

    // A station that stops answering part-way: the cards deleted so far are counted.
    beforeExchange = [this](int n) {
        // From the third exchange on, the station neither acknowledges nor replies. The first two
        // deletes are done and are counted as such.
        if (n == 2)
            Station().UpdateFaults([](SimFaults& f) { f.refuseAck = f.noReply = true; });
    };
    try {
        DeleteCardsFromDevice(Runner(), true, {"10000000", "10000001", "10000002"});
        FAIL() << "the delete succeeded";
    } catch (const CardBatchFailure& failure) {
        EXPECT_EQ(failure.Text(), "Download failed,Please try again!");
        EXPECT_EQ(failure.cardsDone, 2);
    }
}

TEST_F(OpsStationTest, AccessChecksAndTheCardReader) {
    DeviceState s = StationWithCards(1);
    StartStation(s);
    const CommandRunner run = Runner();
    // Before any swipe the reader reports an empty number.
    EXPECT_EQ(ReadSwipedCard(run), "");
    Station().Swipe(12345678);
    const SwipeReading reading = PollCardReader(run);
    EXPECT_EQ(reading.cardNo, "12345678");
    EXPECT_FALSE(reading.resetFailed);
    EXPECT_EQ(PollCardReader(run).cardNo, "") << "one swipe is reported once";
    // The poll's read waits only 500 ms. The 0xC9 that follows it is given 10 s.
    EXPECT_EQ(sent[1].timeOut, 500);
    EXPECT_EQ(sent[2].code, 0xC9);
    EXPECT_EQ(sent[2].timeOut, 10000);

    // With access control switched off, every access operation fails with APP_NotSupportAccess.
    // The card list read stops after its 0xC0 and asks for no frame.
    Station().UpdateState([](DeviceState& st) { st.haveAccess = false; });
    EXPECT_FALSE(ResetCardScan(run));
    EXPECT_EQ(FailureOf([&] { CheckAccessSupported(run); })->LanguageKey(), "APP_NotSupportAccess");
    EXPECT_EQ(FailureOf([&] { ReadMasterCards(run); })->LanguageKey(), "APP_NotSupportAccess");
    RecordingProgress progress;
    sent.clear();
    EXPECT_FALSE(ReadDeviceCardList(run, progress).has_value());
    EXPECT_EQ(Codes(sent), std::vector<quint8>{0xC0});
    // CheckDeviceLinked decides from its flag alone and needs no runner.
    EXPECT_EQ(FailureOf([] { CheckDeviceLinked(false); })->LanguageKey(), "APP_DeviceOnlineError");

    // A missing ready byte is reported as a communication failure rather than as missing access
    // support.
    Station().UpdateFaults([](SimFaults& f) { f.noReadyByte = true; });
    EXPECT_EQ(FailureOf([&] { CheckAccessSupported(run); })->LanguageKey(), "APP_CommunicationFailure");
}

// A refused card command says what the station answered as it sent it, and what that means
// where it is known: never the byte as hexadecimal digits ("Code:35" for "5").
TEST_F(OpsStationTest, RefusalsSayTheStationsAnswerInWords) {
    StartStation(StationWithCards(2));
    const struct {
        QByteArray code;
        QString said;
    } cases[] = {
        {"5", "The door station answered \"5\"."},
        {"2", "The door station answered \"2\": its card memory is full."},
        {"0",
         "The door station answered \"0\": it refused the command (no access control, or a card "
         "number it does not take)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        // Each case sets the station's refusal result and then adds one card. The text quotes the
        // character the station sent, and adds a meaning only for the results it knows.
        Station().UpdateFaults([&](SimFaults& f) { f.refusedCardCode = c.code; });
        const auto failure = FailureOf([&] { AddSingleCard(Runner(), "00000043", "00"); });
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->Text(), "Download failed,Please try again! " + c.said);
    }
    // A byte that is no printable character is shown as 0x followed by two hex digits.
    EXPECT_EQ(StationResultText('\x05'), "The door station answered \"0x05\".");
}

// The station holds at most 1000 cards: a longer list is refused before the station's cards are
// erased (nothing is sent); a list of exactly 1000 is written.
TEST_F(OpsStationTest, ARestoreOfMoreCardsThanTheStationHoldsErasesNothing) {
    StartStation(StationWithCards(312));
    RecordingProgress progress;
    // A list of 1001 cards is refused before the clear, so nothing is sent and the station keeps
    // its 312 cards. A list of exactly 1000 is then accepted.
    const auto failure = FailureOf([&] { RestoreCards(Runner(), FileCards(1001), progress); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->Text(),
              "The file holds 1001 cards, but the door station takes at most 1000. Nothing was "
              "changed.");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Station().State().CardCount(), 312);

    EXPECT_EQ(RestoreCards(Runner(), FileCards(1000), progress), 1000);
    EXPECT_EQ(Station().State().CardCount(), 1000);
}

// A frame the station took whose reply was lost: its cards are "not confirmed", not "not
// written", and the station's count read afterwards says what it holds. When the station
// cannot be asked any more, the message says so.
class LostReplyTest : public OpsStationTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LostReplyTest, AWriteWhoseReplyIsLostCountsItsCardsAsNotConfirmed) {
    const bool lineStaysUp = GetParam();
    StartStation(StationWithCards(312));
    // The 22nd frame reaches the station, its reply does not reach us; afterwards the line
    // either keeps working or is dead.
    int frames = 0;
    bool dead = false;
    // Each request still reaches the real station. On the 22nd 0xC4 the reply is dropped after the
    // station has stored the frame. When the line is marked dead, every later request returns an
    // empty result without touching the station.
    const CommandRunner run = [&, real = Runner()](DeviceCommand& request) {
        if (dead)
            return ExchangeResult{};
        ExchangeResult result = real(request);
        if (request.CmdCode() == 0xC4 && ++frames == 22) {
            dead = !lineStaysUp;
            return ExchangeResult{};
        }
        return result;
    };
    RecordingProgress progress;
    try {
        RestoreCards(run, FileCards(1000), progress);
        FAIL() << "the restore succeeded";
    } catch (const CardBatchFailure& failure) {
        // Twenty-one confirmed frames of 15 make 315 cards, and the dropped frame adds 15
        // unconfirmed ones. The station therefore holds 330, which the final count is read as only
        // while the line stays up.
        EXPECT_EQ(failure.cardsDone, 315);
        EXPECT_EQ(failure.cardsUnconfirmed, 15);
        EXPECT_EQ(failure.WrittenText(),
                  "Download failed,Please try again!\n"
                  "315 of 1000 cards were written and confirmed.\n"
                  "15 more cards were sent, but the door station did not confirm them.\n" +
                      QString(lineStaysUp
                                  ? "The door station now holds 330 cards."
                                  : "How many cards the door station now holds could not be read."));
    }
    // Whether the line stays up or not, the station holds the 330 cards it stored. After the loss,
    // the dead line sends nothing more to it.
    EXPECT_EQ(Station().State().CardCount(), 330);
}

// Names the two cases StillUp and Gone after whether the line keeps working after the lost reply.
INSTANTIATE_TEST_SUITE_P(LineAfterTheLoss, LostReplyTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "StillUp" : "Gone"; });
