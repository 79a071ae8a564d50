// kv450ctl info, upload and download run as a program against a simulated door station: the
// one started inside kv450ctl (--simulate) and one started here (--port PATH).

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "CtlStation.h"
#include "device/ButtonNumbering.h"
#include "device/DeviceRecord.h"
#include "sim/SimulatedDoorStation.h"
#include "support/SampleRecord.h"

namespace {

// A master card as the 0xC0 reply reports it: "no card" reads as 00000000.
QString MasterCard(qint64 card) {
    // Maps the DeviceState::kNoCard sentinel to eight zeros, the way info prints an unset master
    // card; any other number is formatted by SimCardText.
    return card == DeviceState::kNoCard ? QStringLiteral("00000000") : SimCardText(card);
}

QString Volts(double v) {
    // Two decimals, as info prints voltages: 18.0 gives "18.00".
    return QString::asprintf("%.2f", v);
}

// A choice parameter's value as the window's English texts name it; a value outside the list
// as its number.
QString Choice(const QStringList& items, int value, int first = 0) {
    // Shifts the value by `first` so that a list starting at 1 is still indexed from 0. With first
    // = 1, value 3 picks item 2, "Ring Thrice". Value 0 gives item -1 and falls back to the text
    // "0".
    const int item = value - first;
    return item >= 0 && item < items.size() ? items.at(item) : QString::number(value);
}

// What info prints: the window's English captions and texts (Language.ENU).
QString ExpectedInfo(const DeviceState& s) {
    // Only paramVersion '1' has voltage readings and a ring count. Any other version expects
    // "Unknown" for both voltages. It also expects "0" for Number of Rings, because value 0 with
    // first = 1 falls outside the list.
    const bool v1 = s.paramVersion == '1';
    // The order and wording must equal the tool's output to the byte, because the tests compare
    // all of standard output at once. Without access control the card count is expected as 0, even
    // when cards are stored.
    QStringList lines = {
        "Model: " + SimText(s.model),
        "Hardware Version: " + SimText(s.hardwareVersion),
        "Software Version: " + SimText(s.softwareVersion),
        "Serial No.: " + SimText(s.serial),
        "Working Voltage: " + (v1 ? Volts(SimWorkVolts(s.workReading)) : QStringLiteral("Unknown")),
        "Standby Voltage: " +
            (v1 ? Volts(SimStandbyVolts(s.standbyReading)) : QStringLiteral("Unknown")),
        QStringLiteral("Monitor Timing: %1 s").arg(s.params.monTime),
        QStringLiteral("Camera Switch Timing: %1 s").arg(s.params.cameraSwitchTime),
        QStringLiteral("Wait Timing: %1 s").arg(s.params.waitTime),
        QStringLiteral("Talk Timing: %1 s").arg(s.params.talkTime),
        QStringLiteral("Unlock Timing: %1 s").arg(s.params.unlockTime),
        "Speak in Monitoring: " + Choice({"Disabled", "Enabled"}, s.params.monSpeak),
        "Unlock in Monitoring: " +
            Choice({"Disabled", "Enabled", "Enabled, then close", "Enabled, close in 5s"},
                   s.params.monUnlock),
        "Unlock Relay: " + Choice({"Normally Open", "Normally Closed"}, s.params.unlockRelay),
        "Number of Rings: " + Choice({"Ring Once", "Ring Twice", "Ring Thrice", "Continuous Ring"},
                                     v1 ? s.params.ringNum : 0, 1),
        QStringLiteral("Access Control: ") + (s.haveAccess ? "Supported" : "Not supported"),
        QStringLiteral("Access Card Count: %1").arg(s.haveAccess ? s.CardCount() : 0),
        "Master Card (for Add): " + MasterCard(s.masterCardAdd),
        "Master Card (for Delete): " + MasterCard(s.masterCardDel),
    };
    // Every line, the last included, ends in a newline.
    return lines.join('\n') + '\n';
}

// Every flat of a D08 + D24 configuration with a complete entry on its own button.
DeviceState ThirtyTwoFlats() {
    // Starts from Defaults(), so every field not set below keeps its default value.
    DeviceState s = DeviceState::Defaults();
    // The values are positional. The upload test reads back monTime 120, talkTime 180, monUnlock 2
    // and ringNum 3, so reordering the StationParams fields changes what these tests check.
    s.params = StationParams{120, 60, 45, 180, 7, 0, 2, 1, 3};
    s.projectName = "Quay Side";
    s.deviceName = "Gate 2";
    // The upload test expects this string back unchanged as the name list model. The module names
    // given to ButtonIndexToPos below are taken from the same layout.
    s.panelString = "2D08D24---";
    for (int a = 1; a <= 32; ++a) {
        // The name text is "[room]name". For a = 32 it is "[232]Flat 32", which the upload test
        // reads back as RoomNo "232" and OwnerName "Flat 32".
        s.Name(a) = "[" + QByteArray::number(200 + a) + "]Flat " + QByteArray::number(a);
        // Address a's position goes into slot a - 1 as a character offset from 0x30. Position 5
        // becomes '5', and position 10 becomes ':'.
        s.buttonMap[a - 1] = char(0x30 + ButtonIndexToPos("D08", "D24", a, "---"));
    }
    return s;
}

}  // namespace

TEST(CliInfo, PrintsTheSimulatedStationExactly) {
    // --simulate runs the station inside the tool, so nothing is started here. Output must equal
    // Defaults() exactly, and standard error must stay empty.
    const CtlRun run = Ctl({"--simulate", "info"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, ExpectedInfo(DeviceState::Defaults()));
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST(CliInfo, PrintsAStationOnAPortWithItsTrafficLog) {
    // A '0' parameter version makes the expected voltages "Unknown" and the rings "0". haveAccess
    // false makes the expected card count 0, even though a card is added.
    DeviceState state = DeviceState::Blank();
    state.paramVersion = '0';  // no voltage readings
    state.haveAccess = false;
    state.AddCard(4711, 3);
    state.params.monTime = 599;
    Station station(state);
    ASSERT_TRUE(station.started);
    // --log sends the traffic to standard error, so standard output must still equal plain info.
    const CtlRun run = station.Run({"info", "--log"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, ExpectedInfo(state));

    // Every non-empty log line must be a decimal number, a colon, three spaces, then uppercase
    // hex.
    const QStringList log = run.err.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(log.isEmpty());
    const QRegularExpression format(QStringLiteral("^\\d+:   [0-9A-F]+$"));
    for (const QString& line : log)
        EXPECT_TRUE(format.match(line).hasMatch()) << line.toStdString();
    // Only the presence of the two requests is checked, not their order or their leading number.
    EXPECT_TRUE(run.err.contains(":   0231303130C403")) << "the 0x31 request";
    EXPECT_TRUE(run.err.contains(":   02C0303130")) << "the 0xC0 request";
}

TEST(CliInfo, UsageErrorsExitWithTwo) {
    // Each case must be refused before anything is done: exit 2, nothing on standard output, and a
    // message on standard error. The cases include an extra argument, both --simulate and --port,
    // --com, --port alone, and upload and download without their file or with an unknown option.
    const QList<QStringList> cases = {
        {"info", "extra"},
        {"--simulate", "--port", "/dev/null", "info"},
        {"--com", "13", "info"},
        {"--port"},
        {"upload"},
        {"upload", "-o"},
        {"download"},
        {"download", "a.ddx", "--everything"},
    };
    for (const QStringList& args : cases) {
        const CtlRun run = Ctl(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << args.join(' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty()) << args.join(' ').toStdString();
    }
}

TEST(CliInfo, HelpExplainsLabelsOptionsAndExitCodes) {
    const CtlRun run = Ctl({"info", "--help"});
    EXPECT_EQ(run.exitCode, 0);
    // The help text must name the port options, --log, an info caption and the exit codes.
    for (const char* text : {"--port PATH", "--com N", "--simulate", "--log",
                             "Master Card (for Delete)", "Exit codes"})
        EXPECT_TRUE(run.out.contains(QLatin1String(text))) << text;
}

TEST(CliInfo, SilentStationIsOneErrorLineAndExitOne) {
    Station station(DeviceState::Defaults());
    ASSERT_TRUE(station.started);
    // With the noReadyByte fault set, the run must end in exactly one error line with the
    // "kv450ctl: " prefix and exit 1, with nothing on standard output.
    station.sim.UpdateFaults([](SimFaults& f) { f.noReadyByte = true; });
    const CtlRun run = station.Run({"info"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith("kv450ctl: ")) << run.err.toStdString();
}

TEST(CliUploadDownload, UploadWritesTheStationIntoADeviceFile) {
    const DeviceState state = ThirtyTwoFlats();
    Station station(state);
    ASSERT_TRUE(station.started);
    QTemporaryDir dir;
    const QString file = dir.filePath("station.ddx");
    // -o names the device file that upload writes. Success prints one fixed line.
    const CtlRun run = station.Run({"upload", "-o", file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Upload succeeded!\n");

    DeviceRecord device;
    // The file is read back with DeviceRecord and compared with the fields set by
    // ThirtyTwoFlats().
    device.LoadFromFile(file);
    EXPECT_EQ(device.Params().monTime, 120);
    EXPECT_EQ(device.Params().talkTime, 180);
    EXPECT_EQ(device.Params().monUnlock, 2);
    EXPECT_EQ(device.Params().ringNum, 3);
    EXPECT_EQ(device.ProjectName(), "Quay Side");
    EXPECT_EQ(device.DeviceName(), "Gate 2");
    EXPECT_EQ(device.NameListModel(), "2D08D24---");
    // The button map must come back byte for byte as the station held it.
    EXPECT_EQ(device.GetNameListMapStr(), state.buttonMap);
    ASSERT_EQ(device.NameList().size(), 32u);
    // Index 31 is address 32, the last flat. Its room, name and button come back split from
    // "[232]Flat 32".
    EXPECT_EQ(device.NameList()[31]->RoomNo(), "232");
    EXPECT_EQ(device.NameList()[31]->OwnerName(), "Flat 32");
    EXPECT_EQ(device.NameList()[31]->BtnIndex(), 32);
}

TEST(CliUploadDownload, RoundTripOntoABlankStation) {
    const DeviceState source = ThirtyTwoFlats();
    QTemporaryDir dir;
    const QString file = dir.filePath("copy.ddx");
    {
        // This block ends the source station before the target station starts, so only one
        // simulated station exists at a time.
        Station station(source);
        ASSERT_TRUE(station.started);
        ASSERT_EQ(station.Run({"upload", "-o", file}).exitCode, 0);
    }
    Station target(DeviceState::Blank());
    ASSERT_TRUE(target.started);
    // Download with no part options is expected to write params, tags, panel string, map and
    // names. Each of these is compared below.
    const CtlRun run = target.Run({"download", file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "Download succeeded!\n");

    const DeviceState after = target.sim.State();
    EXPECT_EQ(after.params, source.params);
    EXPECT_EQ(after.projectName, source.projectName);
    EXPECT_EQ(after.deviceName, source.deviceName);
    EXPECT_EQ(after.panelString, source.panelString);
    EXPECT_EQ(after.buttonMap, source.buttonMap);
    EXPECT_EQ(after.names, source.names);
    // A plain download sends no update-all. The next test shows --update-all raising the count to
    // 1.
    EXPECT_EQ(after.updateAllCount, 0);
}

TEST(CliUploadDownload, PartsAndUpdateAsAsked) {
    QTemporaryDir dir;
    const QString file = dir.filePath("names.ddx");
    {
        // The file also sets params and a project name. Because only --names is given, neither of
        // these may reach the station.
        DeviceRecord device;
        device.SetNameListModel("1S04------");
        device.Params().monTime = 77;
        device.SetProjectName("Not Sent");
        // Address 32 gets room "9" and name "Nine", which the station stores as "[9]Nine".
        device.AddNameListItem(MakeEntry(32, "9", "Nine"));
        device.AddNameListItem(MakeEntry(1, {}, "No room"));
        device.SaveToFile(file);
    }
    const DeviceState blank = DeviceState::Defaults();
    Station station(blank);
    ASSERT_TRUE(station.started);
    const CtlRun run = station.Run({"download", file, "--names", "--update-all"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const DeviceState after = station.sim.State();
    EXPECT_EQ(after.updateAllCount, 1);
    EXPECT_EQ(after.Name(32), QByteArray("[9]Nine"));
    // A name without a room number is sent too (the upload reads it back).
    EXPECT_EQ(after.Name(1), QByteArray("[]No room"));
    // Addresses not in the file must end up empty after a names download.
    for (int a = 2; a <= 31; ++a)
        EXPECT_TRUE(after.Name(a).isEmpty()) << a;
    EXPECT_EQ(after.params, blank.params);            // --params not asked
    EXPECT_EQ(after.projectName, blank.projectName);  // --tags not asked
    EXPECT_EQ(after.panelString, blank.panelString);  // --map not asked
}

TEST(CliUploadDownload, FailedCheckSendsNothing) {
    QTemporaryDir dir;
    const QString duplicate = dir.filePath("duplicate.ddx");
    {
        DeviceRecord device;
        device.SetNameListModel("1S04------");
        // Addresses 1 and 2 are given the same last two arguments, which the expected error reads
        // as one button position used twice.
        for (int a : {1, 2})
            device.AddNameListItem(MakeEntry(a, {}, {}, 1, 4));
        device.SaveToFile(duplicate);
    }
    Station station(DeviceState::Defaults());
    ASSERT_TRUE(station.started);
    const DeviceState before = station.sim.State();
    CtlRun run = station.Run({"download", duplicate});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "kv450ctl: This button position is already used!\n");
    // The check runs before anything is sent: the station got no request, and its state is
    // unchanged.
    EXPECT_TRUE(station.sim.ReceivedRequests().empty());
    EXPECT_EQ(station.sim.State(), before);

    // A device file that does not exist also ends in exit 1 with a message.
    run = Ctl({"download", dir.filePath("missing.ddx")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_FALSE(run.err.isEmpty());
}

TEST(CliUploadDownload, StationThatStopsAnsweringIsTheStepsFailure) {
    QTemporaryDir dir;
    {
        // The station goes quiet once the entry directory (0x34) was asked for: the entry
        // reads fail, and no file is written.
        Station station(ThirtyTwoFlats());
        ASSERT_TRUE(station.started);
        const QString file = dir.filePath("never.ddx");
        // RunFailingAfter makes the station stop answering after the given request code.
        const CtlRun run = station.RunFailingAfter(0x34, {"upload", "-o", file});
        EXPECT_EQ(run.exitCode, 1);
        // The failure names the step the window's progress label shows.
        EXPECT_EQ(run.err, "kv450ctl: Upload failed. Please try again! (Uploading name list 1)\n");
        // A failed upload leaves no file behind, not even a partial one.
        EXPECT_FALSE(QFile::exists(file));
    }
    {
        // The station goes quiet once its name list was cleared (0x35).
        const QString file = dir.filePath("names.ddx");
        DeviceRecord device;
        // Three entries, which the expected message counts as name entries 1 to 3.
        FillFewFlats(device, 3, "N");
        device.SaveToFile(file);
        Station station(DeviceState::Defaults());
        ASSERT_TRUE(station.started);
        // Entry 1 was sent but got no answer, and entries 2 to 3 were never sent. The message must
        // tell these three groups apart and warn that the clearing left the list short.
        const CtlRun run = station.RunFailingAfter(0x35, {"download", file, "--names"});
        EXPECT_EQ(run.exitCode, 1);
        // The message goes on to say what the station now holds.
        EXPECT_EQ(run.err,
                  "kv450ctl: Download failed. Please try again! Written: clearing of the name "
                  "list. Not confirmed (the station may or may not have taken it): name entry 1. "
                  "Not written: name entries 2-3. The station's name list was cleared first: it "
                  "holds only the name entries written.\n");
        EXPECT_TRUE(run.out.isEmpty());
    }
}

namespace {

// What a script meets first: the version, a missing file name, a folder that is not there, a
// port that does not exist, and the JSON form of info.
TEST(CliScripts, VersionMissingFileNameAndUnwritableFolder) {
    const CtlRun version = Ctl({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The version line starts with the program name and a space.
    EXPECT_TRUE(version.out.startsWith("kv450ctl ")) << version.out.toStdString();

    const CtlRun noName = Ctl({"upload", "-o"});
    // -o without a name is a usage error, and its message must mention "file name".
    EXPECT_EQ(noName.exitCode, 2);
    EXPECT_TRUE(noName.err.contains("file name")) << noName.err.toStdString();

    // The folder is checked before the port is even opened.
    const CtlRun noFolder =
        Ctl({"--port", "/nonexistent/ttyKV450", "upload", "-o", "/nonexistent/dir/x.ddx"});
    // The port path does not exist either, yet the message must be about the folder. This shows
    // the folder is checked first.
    EXPECT_EQ(noFolder.exitCode, 1);
    EXPECT_TRUE(noFolder.err.contains("the folder /nonexistent/dir does not exist"))
        << noFolder.err.toStdString();
}

TEST(CliScripts, APortThatDoesNotExistGivesItsReason) {
    const CtlRun run = Ctl({"--port", "/nonexistent/ttyKV450", "info"});
    EXPECT_EQ(run.exitCode, 1);
    // One line that names the port path, not the generic no-answer message.
    EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("no door station answered")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("/nonexistent/ttyKV450")) << run.err.toStdString();
}

TEST(CliScripts, InfoAsJson) {
    // The JSON keys carry the same data as the text form. For Defaults(), ringNum reads "once" and
    // access control reads "supported".
    const CtlRun run = Ctl({"--simulate", "info", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject doc = QJsonDocument::fromJson(run.out.toUtf8()).object();
    const DeviceState state = DeviceState::Defaults();
    EXPECT_EQ(doc.value("model").toString(), SimText(state.model));
    EXPECT_EQ(doc.value("serialNo").toString(), SimText(state.serial));
    EXPECT_EQ(doc.value("parameters").toObject().value("talkTime").toInt(), state.params.talkTime);
    EXPECT_EQ(doc.value("parameters").toObject().value("ringNum").toString(), "once");
    EXPECT_EQ(doc.value("accessControl").toString(), "supported");
}

// An invalid device file is named with its reason; skipped name-list entries are named too.
TEST(CliScripts, InvalidFileAndSkippedEntriesAreNamed) {
    QTemporaryDir dir;
    const QString bad = dir.filePath("bad.ddx");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Any content the device file reader rejects will do. The message must start with the
        // program name and the file path.
        f.write("not a device file");
    }
    const CtlRun invalid = Ctl({"--simulate", "download", bad});
    EXPECT_EQ(invalid.exitCode, 1);
    EXPECT_TRUE(invalid.err.startsWith("kv450ctl: " + bad + ": ")) << invalid.err.toStdString();

    const QString file = dir.filePath("names.ddx");
    DeviceRecord device;
    device.SetNameListModel("1S04------");
    const struct {
        int address;
        const char* room;
        const char* name;
    } entries[] = {{1, "101", "Adams"}, {2, "", ""}, {40, "999", "Nobody"}};
    for (const auto& e : entries)
        device.AddNameListItem(MakeEntry(e.address, e.room, e.name));
    device.SaveToFile(file);
    const CtlRun run = Ctl({"--simulate", "download", file, "--names"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("user code 2 not sent: no room number and no name"))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("user code 40 not sent: user code outside 1 to 32"))
        << run.err.toStdString();
}

}  // namespace
