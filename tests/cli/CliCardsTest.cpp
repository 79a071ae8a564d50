// kv450ctl cards run as a program against a simulated door station: the one started inside
// kv450ctl (--simulate) and one started here (--port PATH).

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "CtlStation.h"
#include "device/CardFile.h"
#include "sim/SimulatedDoorStation.h"

namespace {

// A blank station with `count` cards numbered first, first + 1, and so on. User codes cycle
// through 1 to 32, so with 40 cards, card 32 gets user code 1 again. The masters are fixed so the
// tests can name them.
DeviceState WithCards(int count, qint64 first = 3000000) {
    DeviceState s = DeviceState::Blank();
    for (int i = 0; i < count; ++i)
        s.AddCard(first + i, (i % 32) + 1);
    s.masterCardAdd = 11111111;
    s.masterCardDel = 22222222;
    return s;
}

// A card file of `count` cards 05000000, 05000001 ... with user code `userCode`.
QString CardFileOf(const QTemporaryDir& dir, const char* name, int count, const char* userCode) {
    // Card numbers are zero-padded to eight digits: count 16 gives 05000000 through 05000015.
    const QString file = dir.filePath(QString::fromLatin1(name));
    CardList cards;
    for (int i = 0; i < count; ++i)
        cards.emplace_back(userCode,
                           QStringLiteral("%1").arg(5000000 + i, 8, 10, QLatin1Char('0')));
    SaveCardFile(file, cards, {}, {});
    return file;
}

}  // namespace

TEST(CliCards, ListPrintsTheSimulatedStation) {
    // The station built into the tool holds three fixed cards. Each card prints as an eight-digit
    // number, a tab and a two-digit user code, and 00777777 has user code 00.
    const CtlRun run = Ctl({"--simulate", "cards", "list"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out,
              "Master Card (for Add): 11111111\n"
              "Master Card (for Delete): 22222222\n"
              "Total Card Count: 3\n"
              "00012345\t01\n"
              "00012346\t02\n"
              "00777777\t00\n");
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST(CliCards, JsonCarriesTheSameData) {
    // Options may follow the subcommand in any order.
    CtlRun run = Ctl({"cards", "list", "--json", "--simulate"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject list = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(list.value("masterCardAdd").toString(), "11111111");
    EXPECT_EQ(list.value("masterCardDelete").toString(), "22222222");
    EXPECT_EQ(list.value("cardCount").toInt(), 3);
    const QJsonArray cards = list.value("cards").toArray();
    ASSERT_EQ(cards.size(), 3);
    EXPECT_EQ(cards.at(2).toObject().value("cardNo").toString(), "00777777");
    // The default of -1 makes a missing key fail instead of reading as 0.
    EXPECT_EQ(cards.at(2).toObject().value("userCode").toInt(-1), 0);

    // masters --json must give the same two master numbers as list --json.
    run = Ctl({"--simulate", "cards", "masters", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject masters = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(masters.value("masterCardAdd").toString(), "11111111");
    EXPECT_EQ(masters.value("masterCardDelete").toString(), "22222222");
}

TEST(CliCards, BackupThenRestoreOntoAnotherStation) {
    QTemporaryDir dir;
    const QString file = dir.filePath("cards.acd");
    // Forty cards, more than 32, so the user codes wrap around.
    const DeviceState source = WithCards(40);
    {
        Station station(source);
        ASSERT_TRUE(station.started);
        const CtlRun run = station.Run({"cards", "backup", "-o", file});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, "Backup of the access data completed.\n");
    }
    // The target starts with five other cards, all of which the restore must replace.
    Station target(WithCards(5, 4000000));
    ASSERT_TRUE(target.started);

    // Not on a terminal: --yes is needed, and nothing is sent without it.
    CtlRun run = target.Run({"cards", "restore", file});
    // Without --yes and off a terminal, restore is a usage error sent before any request, so the
    // five cards stay.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(target.sim.ReceivedRequests().empty());
    EXPECT_EQ(target.sim.State().CardCount(), 5);

    run = target.Run({"cards", "restore", file, "--yes"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Access data restored successfully.\n");
    // After the restore the target holds exactly the source's list, in the same order. Its own
    // five cards are gone.
    EXPECT_EQ(target.sim.State().Cards(), source.Cards());
    EXPECT_EQ(target.sim.State().masterCardAdd, 11111111) << "the station keeps its masters";
}

TEST(CliCards, RestoreFailingPartWaySaysHowManyCardsWereWritten) {
    QTemporaryDir dir;
    const QString file = CardFileOf(dir, "sixteen.acd", 16, "05");
    Station station(WithCards(3));
    ASSERT_TRUE(station.started);
    // The station stops answering after request 0xC4. The expected report separates confirmed,
    // unconfirmed and unknown counts.
    station.sim.UpdateFaults([](SimFaults& f) { f.quietAfterCode = 0xC4; });
    const CtlRun run = station.Run({"cards", "restore", "--yes", file});
    EXPECT_EQ(run.exitCode, 1);
    // The station fell quiet: its count cannot be read afterwards.
    EXPECT_EQ(run.err,
              "kv450ctl: Download failed. Please try again!\n"
              "kv450ctl: 15 of 16 cards were written and confirmed.\n"
              "kv450ctl: 1 more cards were sent, but the door station did not confirm them.\n"
              "kv450ctl: How many cards the door station now holds could not be read.\n");
    // The card that was sent without a confirmation did not land in the simulated station.
    EXPECT_EQ(station.sim.State().CardCount(), 15);
}

TEST(CliCards, AddDeleteMastersAndClear) {
    Station station(WithCards(3));
    ASSERT_TRUE(station.started);
    // A user code given as "7" is accepted without a leading zero. Without a user code, the card
    // is stored with user code 0, as the next check shows.
    CtlRun run = station.Run({"cards", "add", "00004711", "7"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "The card was added to the device.\n");
    run = station.Run({"cards", "add", "00004712"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    auto state = station.sim.State();
    // New cards are appended after the three existing ones, in the order they were added.
    EXPECT_EQ(state.Cards().at(3), std::make_pair(qint64(4711), 7));
    EXPECT_EQ(state.Cards().at(4), std::make_pair(qint64(4712), 0));

    // One delete call can remove several cards.
    run = station.Run({"cards", "delete", "03000000", "00004711"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "The selected cards were deleted from the device.\n");
    EXPECT_FALSE(station.sim.State().HasCard(3000000));
    EXPECT_FALSE(station.sim.State().HasCard(4711));

    run = station.Run({"cards", "masters", "00000001", "00000002"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Master card set successfully.\n");
    // masters without numbers reads the masters back instead of setting them.
    run = station.Run({"cards", "masters"});
    EXPECT_EQ(run.out, "Master Card (for Add): 00000001\nMaster Card (for Delete): 00000002\n");

    run = station.Run({"cards", "clear", "--yes"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "The access data has been cleared!\n");
    EXPECT_EQ(station.sim.State().CardCount(), 0);
}

TEST(CliCards, CardNumberRulesApplyBeforeAnythingChanges) {
    Station station(WithCards(2));
    ASSERT_TRUE(station.started);
    // A card number the command line gives that breaks a rule is a usage error (2); one that
    // clashes with the station's master cards is a failure (1).
    const QString usage = QStringLiteral(" (see kv450ctl cards --help)");
    // anythingSent marks the only case that reaches the station, because comparing with the
    // masters needs the 0xC0 access query. "11111111" is the station's master for add from
    // WithCards().
    const struct {
        QStringList args;
        const char* message;
        int exitCode;
        bool anythingSent;  // only the access query, for the master card comparison
    } cases[] = {
        {{"add", "1234"}, "The card number must have 8 digits!", 2, false},
        {{"add", "1234567A"}, "The card number must contain digits only!", 2, false},
        {{"add", "16777215"}, "The card number is out of range!", 2, false},
        {{"add", "11111111"}, "A user card can't be the same as a master card!", 1, true},
        {{"delete", "03000000", "99999999"}, "The card number is out of range!", 2, false},
        {{"masters", "00000001", ""}, "Please enter the master card for deleting", 2, false},
        {{"masters", "123", "00000001"}, "The card number must have 8 digits!", 2, false},
    };
    const DeviceState before = station.sim.State();
    for (const auto& c : cases) {
        // Frames are cleared per case, so each case's requests are counted on their own.
        station.sim.ClearReceivedFrames();
        const CtlRun run = station.Run(QStringList{"cards"} + c.args);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(run.exitCode, c.exitCode) << what;
        // Usage errors (exit 2) end with the help hint. Failures (exit 1) end without it.
        EXPECT_EQ(run.err, QStringLiteral("kv450ctl: %1%2\n")
                               .arg(QString::fromUtf8(c.message), c.exitCode == 2 ? usage : ""))
            << what;
        std::vector<QByteArray> requests;  // the card requests (the link check asks for more)
        for (const QByteArray& r : station.sim.ReceivedRequests()) {
            // The byte at index 1 is the request code. Codes below 0xC0 come from the link check
            // and are ignored.
            if (quint8(r.at(1)) >= 0xC0)
                requests.push_back(r);
        }
        if (c.anythingSent) {
            ASSERT_EQ(requests.size(), 1u) << what;
            EXPECT_EQ(quint8(requests.front().at(1)), 0xC0) << what;
        } else {
            EXPECT_TRUE(requests.empty()) << what;
        }
    }
    // No case changed the station.
    EXPECT_EQ(station.sim.State(), before);
}

TEST(CliCards, StationWithoutAccessControlAndUsageErrors) {
    DeviceState s = WithCards(1);
    // Without access control, list and masters fail with exit 1 and one fixed message.
    s.haveAccess = false;
    Station station(s);
    ASSERT_TRUE(station.started);
    for (const char* action : {"list", "masters"}) {
        const CtlRun run = station.Run({"cards", action});
        EXPECT_EQ(run.exitCode, 1) << action;
        EXPECT_EQ(run.err, "kv450ctl: This device does not support access control.\n") << action;
    }

    // Each case must exit 2 with nothing on standard output. The cases include an unknown action,
    // extra arguments, options the action does not take, missing files or numbers, user code 33,
    // and clear without --yes off a terminal.
    const QList<QStringList> usage = {
        {"cards"},
        {"cards", "shuffle"},
        {"cards", "list", "extra"},
        {"cards", "list", "--yes"},
        {"cards", "backup"},
        {"cards", "backup", "-o"},
        {"cards", "restore"},
        {"cards", "add"},
        {"cards", "add", "00000001", "33"},
        {"cards", "delete"},
        {"cards", "masters", "00000001"},
        {"cards", "clear", "--json"},
        {"cards", "clear"},  // not on a terminal, no --yes
        {"cards", "list", "--move"},
        {"cards", "delete", "00000001", "--move"},
    };
    for (const QStringList& args : usage) {
        const CtlRun run = Ctl(QStringList{"--simulate"} + args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << args.join(' ').toStdString();
    }
    // A card file that is not there is not an empty list: nothing is erased.
    const CtlRun missing = Ctl({"--simulate", "cards", "restore", "--yes", "missing.acd"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "kv450ctl: missing.acd: no such file\n");

    // The help text names both --yes and --move.
    const CtlRun help = Ctl({"cards", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("--yes"));
    EXPECT_TRUE(help.out.contains("--move"));
}

// A card the station holds under another user code is not moved silently: add refuses it,
// naming that user code (exit 1, nothing written), unless --move is given; under the same user
// code nothing is sent.
TEST(CliCards, AddRefusesACardOfAnotherUserCodeUnlessMoved) {
    // The cards are 03000000, 03000001 and 03000002 with user codes 01, 02 and 03.
    Station station(WithCards(3));  // 03000001 belongs to user code 02
    ASSERT_TRUE(station.started);
    const struct {
        QStringList args;
        int exitCode;
        QString out;
        QString err;
        int userCodeAfter;
    } cases[] = {
        {{"add", "03000001", "07"}, 1, "",
         "kv450ctl: card 03000001 belongs to user code 02 on the door station; give --move to "
         "move it to user code 07\n",
         2},
        {{"add", "03000001", "02"}, 0,
         "card 03000001 is on the door station already with user code 02; nothing was sent\n", "",
         2},
        {{"add", "03000001", "7", "--move"}, 0,
         "card 03000001 moved from user code 02 to user code 07\n", "", 7},
    };
    // All cases run on one station in order. The first two change nothing, so the third still
    // finds user code 02.
    for (const auto& c : cases) {
        const std::string what = c.args.join(' ').toStdString();
        station.sim.ClearReceivedFrames();
        const CtlRun run = station.Run(QStringList{"cards"} + c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << what;
        EXPECT_EQ(run.out, c.out) << what;
        EXPECT_EQ(run.err, c.err) << what;
        bool added = false;
        // Request 0xC7 shows a card was written. Only the --move case, the one ending at user code
        // 7, may send it.
        for (const QByteArray& r : station.sim.ReceivedRequests())
            added = added || quint8(r.at(1)) == 0xC7;
        EXPECT_EQ(added, c.userCodeAfter == 7) << what;
        // The card keeps its place at index 1, with the user code the case expects.
        EXPECT_EQ(station.sim.State().Cards().at(1), std::make_pair(qint64(3000001), c.userCodeAfter))
            << what;
    }
    // A move does not add a second copy of the card.
    EXPECT_EQ(station.sim.State().CardCount(), 3);
}

// The station holds at most 1000 cards: a file of more is refused as it is read, before
// anything is sent, so the station keeps every card.
TEST(CliCards, RestoreOfMoreCardsThanTheStationHoldsErasesNothing) {
    QTemporaryDir dir;
    // 1001 cards, one more than the station takes.
    const QString file = CardFileOf(dir, "big.acd", 1001, "01");
    // The station's 312 cards must all survive the refused restore.
    Station station(WithCards(312));
    ASSERT_TRUE(station.started);
    station.sim.ClearReceivedFrames();
    const CtlRun run = station.Run({"cards", "restore", file, "--yes"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "kv450ctl: " + file +
                           ": The file holds 1001 cards, but the door station takes at most 1000. "
                           "Nothing was changed.\n");
    // The file is refused while it is read, so not even a query reaches the station.
    EXPECT_TRUE(station.sim.ReceivedRequests().empty());
    EXPECT_EQ(station.sim.State().CardCount(), 312);
}
