// kv450ctl diff, apply, cards diff and cards sync run as a program against a simulated door
// station: their output, exit codes, the questions off a terminal, and what reached the station.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "CtlStation.h"
#include "device/CardFile.h"
#include "device/DeviceRecord.h"
#include "device/ParamTable.h"

namespace {

// The write requests the station received (0x30, 0x33, 0x35, 0xC2 to 0xC7).
int Writes(const SimulatedDoorStation& sim, std::initializer_list<int> codes = {0x30, 0x33, 0x35}) {
    // Byte 1 of each received frame is its request code. Only frames whose code is in `codes` are
    // counted, and by default those are the three configuration writes.
    int writes = 0;
    for (const QByteArray& frame : sim.ReceivedRequests()) {
        if (std::find(codes.begin(), codes.end(), quint8(frame.at(1))) != codes.end())
            ++writes;
    }
    return writes;
}

// The card request codes from 0xC2 to 0xC7, for counting card writes with Writes.
constexpr std::initializer_list<int> kCardWrites = {0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7};

int Count(const SimulatedDoorStation& sim, int code) {
    return Writes(sim, {code});
}

// Loads the device file, applies the change and saves it back in place, so the file differs from
// what the station holds.
void EditDevice(const QString& file, const std::function<void(DeviceRecord&)>& change) {
    DeviceRecord device;
    device.LoadFromFile(file);
    change(device);
    device.SaveToFile(file);
}

// Returns the name-list entry with this address, or appends a new one. The reference stays valid
// after the move because only the owning pointer moves, not the entry.
NameEntry& Entry(DeviceRecord& d, int code) {
    for (const auto& item : d.NameList()) {
        if (item->Address() == code)
            return *item;
    }
    auto item = std::make_unique<NameEntry>();
    item->SetAddress(code);
    NameEntry& added = *item;
    d.AddNameListItem(std::move(item));
    return added;
}

// A station started here, and its configuration uploaded into a device file.
class CliApply : public ::testing::Test {
protected:
    // Uploads the station's configuration into station.ddx. The frames received during the upload
    // are then cleared, so request counts in the tests see only their own run.
    void SetUp() override {
        ASSERT_TRUE(station.started);
        file = dir.filePath("station.ddx");
        const CtlRun upload = station.Run({"upload", "-o", file});
        ASSERT_EQ(upload.exitCode, 0) << upload.err.toStdString();
        station.sim.ClearReceivedFrames();
    }
    QTemporaryDir dir;
    Station station{DeviceState::Defaults()};
    QString file;
};

}  // namespace

TEST_F(CliApply, DiffThenApplyThenDiffAgain) {
    // With the file just uploaded, diff reports nothing and exits 0.
    CtlRun run = station.Run({"diff", file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();

    station.sim.UpdateState([](DeviceState& s) {
        s.params.unlockTime = 9;
        s.Name(2) = "[0102]Brown";
        s.projectName = "Other";
    });
    // After the station changes, diff exits 3 and prints one tab-separated line per difference:
    // part, key, station value, file value. For example, UnLockTime is 9 on the station and 1 in
    // the file. Name entries print without the brackets they are stored with.
    run = station.Run({"diff", file});
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_EQ(run.out,
              "param\tUnLockTime\t9\t1\n"
              "project\tDevProjectName\tOther\tDemo Project\n"
              "name\t02\t0102 Brown\t0102 Baker\n");
    // Diff only reads: no write request was sent.
    EXPECT_EQ(Writes(station.sim), 0);

    run = station.Run({"apply", file});  // no clearing: off a terminal it goes on
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("0x30 parameters: UnLockTime '9' -> '1'"))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("0x33 name entry 02 '0102 Brown' -> '0102 Baker'"));
    EXPECT_TRUE(
        run.out.contains("written: parameters, project name, name entry 2, update all "
                         "devices"))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("verified: name 02 '0102 Baker'"));
    // Apply sends one parameter write and two 0x33 writes, and nothing that clears the name list.
    // The name it wrote is read back and verified.
    EXPECT_EQ(Count(station.sim, 0x30), 1);
    EXPECT_EQ(Count(station.sim, 0x33), 2);
    EXPECT_EQ(Count(station.sim, 0x35), 0);
    EXPECT_EQ(station.sim.State().Name(2), "[0102]Baker");

    // Diffing again exits 0, showing the station now matches the file.
    run = station.Run({"diff", file});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
}

TEST_F(CliApply, ClearingTheNameListNeedsYesOffATerminal) {
    // Emptying both fields of entry 3 needs 0x35, which clears the station's whole name list.
    EditDevice(file, [](DeviceRecord& d) {
        Entry(d, 3).SetRoomNo("");
        Entry(d, 3).SetOwnerName("");
    });
    CtlRun run = station.Run({"apply", file});
    // Off a terminal, that clearing needs --yes. Without it apply exits 2, names --yes on stderr,
    // and sends no writes.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.contains("0x35 clears the station's whole name list"))
        << run.out.toStdString();
    EXPECT_TRUE(run.err.contains("--yes")) << run.err.toStdString();
    EXPECT_EQ(Writes(station.sim), 0);
    EXPECT_FALSE(station.sim.State().Name(3).isEmpty());

    run = station.Run({"apply", file, "--yes"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // With --yes the list is cleared once. Entry 3 stays empty while entry 4 comes back from the
    // file, so the other entries are written again after the clear.
    EXPECT_EQ(Count(station.sim, 0x35), 1);
    EXPECT_TRUE(station.sim.State().Name(3).isEmpty());
    EXPECT_EQ(station.sim.State().Name(4), "[0202]Davis");
}

TEST_F(CliApply, DryRunPrintsThePlanAndWritesNothing) {
    EditDevice(file, [](DeviceRecord& d) { d.SetDeviceName("Block Z"); });
    const CtlRun run = station.Run({"apply", "--dry-run", file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The only output is the plan line. The check for writes also includes 0x38, so nothing of any
    // kind is written.
    EXPECT_EQ(run.out, "0x33 device name: DeviceName 'Block A' -> 'Block Z'\n");
    EXPECT_EQ(Writes(station.sim, {0x30, 0x33, 0x35, 0x38}), 0);
}

TEST_F(CliApply, AWriteTheStationDidNotKeepFailsNamingBothValues) {
    EditDevice(file, [](DeviceRecord& d) { Entry(d, 2).SetOwnerName("Brown"); });
    // The fault makes the station keep its old value after a 0x33 write. Apply then exits 1, and
    // its error quotes both the value held and the value written.
    station.sim.UpdateFaults([](SimFaults& f) { f.keepOldCode = 0x33; });
    const CtlRun run = station.Run({"apply", file, "--yes"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.err.contains("Flat 02: the station holds '0102 Baker' after writing '0102 Brown'"))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("failed: Flat 02")) << run.out.toStdString();
}

TEST_F(CliApply, ThePlanAsksWhenTheFileCameFromAnotherStation) {
    EditDevice(file, [](DeviceRecord& d) {
        // A serial number that is not the station's makes diff exit 3 with a warning on stderr.
        // Apply then needs --yes: without it apply exits 2 and writes nothing; with it the change
        // reaches the station.
        d.SetUploadSerial("9999999999");
        d.SetDeviceName("Block Z");
    });
    CtlRun run = station.Run({"diff", file});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains("serial number 9999999999; this one has 1217123456"))
        << run.err.toStdString();

    run = station.Run({"apply", file});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.contains("serial number 9999999999")) << run.out.toStdString();
    EXPECT_EQ(Writes(station.sim), 0);

    run = station.Run({"apply", file, "--yes"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(SimText(station.sim.State().deviceName), "Block Z");
}

TEST_F(CliApply, BadInputSendsNothing) {
    const QString bad = dir.filePath("bad.ddx");
    {
        QFile out(bad);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("not a device file");
    }
    const QString bracket = dir.filePath("bracket.ddx");
    QFile::copy(file, bracket);
    EditDevice(bracket, [](DeviceRecord& d) { Entry(d, 2).SetRoomNo("01[2]"); });

    // Each case is its arguments, the exit code it expects and text its stderr must contain.
    // Argument errors exit 2 and file errors exit 1.
    struct Case {
        QStringList args;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {{"diff"}, 2, "diff needs a device file"},
        {{"apply"}, 2, "apply needs a device file"},
        {{"apply", file, "extra"}, 2, "unexpected argument"},
        {{"diff", dir.filePath("none.ddx")}, 1, "no such file"},
        {{"apply", dir.filePath("none.ddx"), "--yes"}, 1, "no such file"},
        {{"apply", bad, "--yes"}, 1, "bad.ddx"},
        {{"apply", bracket, "--yes"}, 1, "\"01[2]\" -> \"01(2)\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CtlRun run = station.Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        // No request of any kind may reach the station, not even a read.
        EXPECT_TRUE(station.sim.ReceivedRequests().empty());
    }
}

TEST_F(CliApply, AStationThatFailsTheReadGetsNothingWritten) {
    EditDevice(file, [](DeviceRecord& d) { d.SetDeviceName("Block Z"); });
    // With these faults armed, the station fails during the read that comes before any write.
    // Apply exits 1 with an error, nothing is written, and the device name stays "Block A".
    station.sim.ArmFaults(0x37, [] {
        SimFaults f;
        f.quietAfterCode = 0x34;
        return f;
    }());
    const CtlRun run = station.Run({"apply", file, "--yes"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.err.isEmpty());
    EXPECT_EQ(Writes(station.sim), 0);
    EXPECT_EQ(SimText(station.sim.State().deviceName), "Block A");
}

TEST_F(CliApply, JsonDocuments) {
    EditDevice(file, [](DeviceRecord& d) {
        d.SetProjectName("Other");
        SetParamValue(d, *FindParam("UnLockRelay"), 1);
        SetParamValue(d, *FindParam("TalkTime"), 90);
    });
    CtlRun run = station.Run({"diff", file, "--json"});
    EXPECT_EQ(run.exitCode, 3);
    QJsonObject doc = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_FALSE(doc.value("same").toBool());
    EXPECT_FALSE(doc.value("serialDiffers").toBool());
    // Parameters as everywhere in the JSON: a choice as its word, a timing as a number.
    const QJsonArray differences = doc.value("differences").toArray();
    // The three differences come in the order TalkTime, UnLockRelay, DevProjectName. The relay's
    // values appear as words, while the talk time is a plain number.
    ASSERT_EQ(differences.size(), 3) << run.out.toStdString();
    const QJsonObject talk = differences.at(0).toObject();
    EXPECT_EQ(talk.value("key").toString(), "TalkTime");
    EXPECT_EQ(talk.value("file"), QJsonValue(90));
    const QJsonObject relay = differences.at(1).toObject();
    EXPECT_EQ(relay.value("part").toString(), "param");
    EXPECT_EQ(relay.value("key").toString(), "UnLockRelay");
    EXPECT_EQ(relay.value("station").toString(), "normallyOpen");
    EXPECT_EQ(relay.value("file").toString(), "normallyClosed");
    const QJsonObject difference = differences.at(2).toObject();
    EXPECT_EQ(difference.value("part").toString(), "project");
    EXPECT_EQ(difference.value("key").toString(), "DevProjectName");
    EXPECT_EQ(difference.value("station").toString(), "Demo Project");
    EXPECT_EQ(difference.value("file").toString(), "Other");

    run = station.Run({"apply", file, "--json", "--yes"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    doc = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(doc.value("result").toString(), "verified");
    // "written" names only the parts that differed: parameters and project name.
    EXPECT_EQ(doc.value("written").toArray(), QJsonArray({"parameters", "project name"}));
    EXPECT_TRUE(doc.value("failed").toArray().isEmpty());

    // No --yes is needed here because nothing differs any more, so the result is "same" with exit
    // 0.
    run = station.Run({"apply", file, "--json"});
    doc = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(doc.value("result").toString(), "same");
}

namespace {

// A blank station holding `count` cards numbered from 3000000 up, with user codes cycling from 1
// to 32, and master cards 1111111 for adding and 2222222 for deleting. For 4 cards the codes are
// 1, 2, 3, 4.
DeviceState WithCards(int count) {
    DeviceState s = DeviceState::Blank();
    for (int i = 0; i < count; ++i)
        s.AddCard(3000000 + i, (i % 32) + 1);
    s.masterCardAdd = 1111111;
    s.masterCardDel = 2222222;
    return s;
}

// A card file of the station's cards changed: the first removed, the second with user code 05,
// one added; the master card for adding changed.
QString ChangedCardFile(const QTemporaryDir& dir, const DeviceState& state) {
    // The cards are taken in the order the station reports them. The diff below shows that order
    // starts with 03000000.
    CardList cards;
    for (const auto& [cardNo, userCode] : state.Cards())
        cards.emplace_back(QStringLiteral("%1").arg(userCode, 2, 10, QLatin1Char('0')),
                           SimCardText(cardNo));
    // Removing the first card (03000000, code 01) leaves 03000001 at the front, which then gets
    // code 05. 09000001 is then added with code 01.
    cards.erase(cards.begin());
    cards.front().SetUserCode("05");
    cards.emplace_back("01", "09000001");
    const QString file = dir.filePath("cards.acd");
    // The master card for deleting is kept the same as the station's, so only the one for adding
    // differs.
    SaveCardFile(file, cards, "03333333", SimCardText(state.masterCardDel));
    return file;
}

}  // namespace

TEST(CliCardSync, DiffSyncAndDiffAgain) {
    QTemporaryDir dir;
    const DeviceState state = WithCards(4);
    Station station(state);
    ASSERT_TRUE(station.started);
    const QString file = ChangedCardFile(dir, state);

    CtlRun run = station.Run({"cards", "diff", file});
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    // Lines start with + for a card only in the file, - for one only on the station, ~ for a
    // changed code (station code, then file code), and master-add (station value, then file
    // value).
    EXPECT_EQ(run.out,
              "+\t09000001\t01\n"
              "-\t03000000\t01\n"
              "~\t03000001\t02\t05\n"
              "master-add\t01111111\t03333333\n");

    run = station.Run({"cards", "diff", file, "--json"});
    EXPECT_EQ(run.exitCode, 3);
    const QJsonObject doc = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_FALSE(doc.value("same").toBool());
    EXPECT_EQ(doc.value("onlyInFile").toArray(),
              QJsonArray({QJsonObject{{"cardNo", "09000001"}, {"userCode", 1}}}));
    EXPECT_EQ(doc.value("onlyOnStation").toArray(),
              QJsonArray({QJsonObject{{"cardNo", "03000000"}, {"userCode", 1}}}));
    EXPECT_EQ(doc.value("userCodeChanged").toArray(),
              QJsonArray({QJsonObject{
                  {"cardNo", "03000001"}, {"stationUserCode", 2}, {"fileUserCode", 5}}}));
    EXPECT_EQ(doc.value("masterCardAdd").toObject(),
              (QJsonObject{{"station", "01111111"}, {"file", "03333333"}}));
    // The key for the master card for deleting is left out because both sides hold the same card.
    EXPECT_FALSE(doc.contains("masterCardDelete"));

    // It removes a card: off a terminal only with --yes.
    run = station.Run({"cards", "sync", file});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.startsWith("cards to remove: 1 (0xC3 frames: 1)\n"))
        << run.out.toStdString();
    EXPECT_EQ(Writes(station.sim, kCardWrites), 0);

    run = station.Run({"cards", "sync", file, "--yes"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("verified")) << run.out.toStdString();
    // With --yes the sync sends one 0xC3 and one 0xC4 frame and no other card request.
    EXPECT_EQ(Count(station.sim, 0xC3), 1);
    EXPECT_EQ(Count(station.sim, 0xC4), 1);
    EXPECT_EQ(Writes(station.sim, {0xC2, 0xC5, 0xC6, 0xC7}), 0);

    // The master cards only with --masters.
    run = station.Run({"cards", "diff", file});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out, "master-add\t01111111\t03333333\n");
    // No --yes is needed here because no card is removed any more.
    run = station.Run({"cards", "sync", file, "--masters"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(station.sim.State().masterCardAdd, 3333333);
    run = station.Run({"cards", "diff", file, "--json"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(QJsonDocument::fromJson(run.out.toUtf8()).object().value("same").toBool());
}

TEST(CliCardSync, AStationThatKeepsItsCardsFailsTheSync) {
    QTemporaryDir dir;
    const DeviceState state = WithCards(4);
    Station station(state);
    ASSERT_TRUE(station.started);
    const QString file = ChangedCardFile(dir, state);
    // The fault makes the station keep a card after a 0xC3 removal. The sync then exits 1 and
    // names that card.
    station.sim.UpdateFaults([](SimFaults& f) { f.keepOldCode = 0xC3; });
    const CtlRun run = station.Run({"cards", "sync", file, "--yes"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("card 03000000: still on the station after removing it"))
        << run.err.toStdString();
}

TEST(CliCardSync, BadInputSendsNothing) {
    QTemporaryDir dir;
    Station station(WithCards(4));
    ASSERT_TRUE(station.started);
    const QString badCard = dir.filePath("bad.acd");
    // A card file whose only card has the four-digit number 1234 and no master cards. Syncing it
    // fails with that number in the message.
    SaveCardFile(badCard, {{"01", "1234"}}, "", "");
    struct Case {
        QStringList args;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {{"cards", "sync"}, 2, "cards sync needs a card file"},
        {{"cards", "diff", badCard, "--yes"}, 2, "--yes is only for cards sync"},
        {{"cards", "sync", dir.filePath("none.acd"), "--yes"}, 1, "no such file"},
        {{"cards", "sync", badCard, "--yes"}, 1, "(1234)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CtlRun run = station.Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        // No request of any kind may reach the station for any of these inputs.
        EXPECT_TRUE(station.sim.ReceivedRequests().empty());
    }
}
