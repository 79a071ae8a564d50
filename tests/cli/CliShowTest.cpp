/*
 * Runs kv450ctl show as a separate process and compares what it prints for a device file, a card
 * file and a file saved through DeviceRecord with the exact expected text. It then checks the
 * one-line errors for files that cannot be read, the exit codes of usage mistakes and help, and
 * the --version output of the three programs. Each check goes through Ctl, whose CtlRun result
 * carries the exit code, standard output and standard error. The fixtures come from DeviceFixture.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "CtlRun.h"
#include "device/DeviceFile.h"
#include "device/DeviceRecord.h"
#include "support/FixtureFiles.h"

TEST(CliShow, PrintsADeviceFile) {
    const QString file = DeviceFixture("layout_entries.ddx");
    const CtlRun run = Ctl({QStringLiteral("show"), file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    // The raw string starts with a newline, so each field follows "File: <path>" on its own line.
    // Characters such as &, < and quotes are printed as they are. The last entry's newline and tab
    // are shown as \n and \t, so it stays on one row.
    const QString expected = QStringLiteral("File: ") + file + QStringLiteral(R"(
Kind: device file
PCName: PC & <1>
ExportTime: t
XMLFileVer: V1.0
DeviceType: KV450
DevProjectName: Tom & Jerry's
DeviceName: A "B"
MonTime: 600
CamSwitchTime: 6
UnLockTime: 99
WaitTime: 10
TalkTime: 600
MonSpeak: 0
MonUnLock: 3
UnLockRelay: 1
NameListModel: 2S04S12---
CancelBtnPos: 4
GMBtnPos: 5
WorkVoltage: 12.5
StandbyVoltage: 0.25
RingNum: 4
Model: KV450-A
NameLists: 2
  Address  BtnIndex  BtnPos  RoomNo  OwnerName
        1         3       6  101     Müller <Anna>
       32        -1      -1          Line\nTwo\tTab
)");
    EXPECT_EQ(run.out, expected);
}

TEST(CliShow, PrintsACardFile) {
    const QString file = DeviceFixture("layout_cards_two.acd");
    // A global --com option before show leaves the file listing as it is. The first card has no
    // owner, so its row ends after the user code.
    const CtlRun run =
        Ctl({QStringLiteral("--com"), QStringLiteral("3"), QStringLiteral("show"), file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString expected = QStringLiteral("File: ") + file + QStringLiteral(R"(
Kind: access card file
MCard_Add: 00000001
MCard_Del: 16777214
Cards: 2
  CardNo    UserCode  CardOwner
  12345678  1
  87654321  32        O'Brien & Co
)");
    EXPECT_EQ(run.out, expected);
}

TEST(CliShow, PrintsWhatTheProjectWrites) {
    QTemporaryDir dir;
    DeviceRecord d;
    d.SetProjectName(QStringLiteral("Garden Court"));
    auto item = std::make_unique<NameEntry>();
    item->SetAddress(7);
    item->SetOwnerName(QStringLiteral("Ann"));
    d.AddNameListItem(std::move(item));
    const QString file = dir.filePath(QStringLiteral("saved.ddx"));
    // The file is saved with SaveToFile rather than SaveDeviceFile. show must read back the
    // project name and the one entry, whose button index and position print as -1 and whose room
    // column is empty.
    d.SaveToFile(file);
    const CtlRun run = Ctl({QStringLiteral("show"), file});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\nDevProjectName: Garden Court\n")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("\nNameLists: 1\n")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n        7        -1      -1          Ann\n")));
}

TEST(CliShow, InvalidFilesFailWithOneErrorLine) {
    // Each case needs only a part of the message. Every case still has to give exit 1, an empty
    // standard output and exactly one line on standard error.
    const struct {
        const char* file;
        const char* text;  // part of the message
    } cases[] = {
        {"read_devicetype_case.ddx", "Invalid file"},
        {"read_no_namelists.ddx", "Invalid file"},
        {"read_bad_number.ddx", "Invalid file"},
        {"read_truncated.ddx", "Invalid file"},
        {"cards_no_accesscontrol.acd", "Invalid file"},
        {"read_malformed.ddx", "line"},
        {"read_not_xml.ddx", "line"},
        {"read_empty.ddx", "line"},
        {"no-such-file.ddx", "No such file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const CtlRun run = Ctl({QStringLiteral("show"), DeviceFixture(c.file)});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("kv450ctl: "))) << run.err.toStdString();
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.text))) << run.err.toStdString();
    }
}

TEST(CliShow, UsageAndHelp) {
    const QString file = DeviceFixture("layout_fresh.ddx");
    // Exit 2 for no command, for show without a file or with two, and for an unknown option or
    // command. Exit 0 for every form of help and for --log before show.
    const struct {
        QStringList args;
        int exitCode;
    } cases[] = {
        {{}, 2},
        {{QStringLiteral("show")}, 2},
        {{QStringLiteral("show"), file, file}, 2},
        {{QStringLiteral("show"), QStringLiteral("--bogus"), file}, 2},
        {{QStringLiteral("frobnicate")}, 2},
        {{QStringLiteral("--help")}, 0},
        {{QStringLiteral("help"), QStringLiteral("show")}, 0},
        {{QStringLiteral("show"), QStringLiteral("--help")}, 0},
        {{QStringLiteral("--log"), QStringLiteral("show"), file}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CtlRun run = Ctl(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        if (c.exitCode == 2) {
            EXPECT_FALSE(run.err.isEmpty());
        }
    }
    EXPECT_TRUE(Ctl({QStringLiteral("--help")}).out.contains(QStringLiteral("show")));
}

namespace {

// Every program answers --version with its name and the version, without a display.
TEST(ProgramVersions, AllThreeProgramsPrintTheirVersion) {
    // The paths and KV450_VERSION are build-time macros. The output is trimmed so the trailing
    // newline does not count, and it must be exactly the name, a space and the version.
    const struct {
        const char* path;
        const char* name;
    } programs[] = {{KV450CTL_PATH, "kv450ctl"},
                    {KV450CONFIG_PATH, "kv450config"},
                    {KV450SIM_PATH, "kv450sim"}};
    for (const auto& p : programs) {
        QProcess process;
        process.start(QString::fromLocal8Bit(p.path), {QStringLiteral("--version")});
        ASSERT_TRUE(process.waitForFinished(30000)) << p.name;
        EXPECT_EQ(process.exitCode(), 0) << p.name;
        const QString out = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        EXPECT_EQ(out, QStringLiteral("%1 %2").arg(QLatin1String(p.name), KV450_VERSION)) << p.name;
    }
}

}  // namespace
