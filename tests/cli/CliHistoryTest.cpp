// kv450ctl records its bus commands into the history archive and reads them back (history,
// show, diff, voltages), end to end against the simulated station, into an SQLite file and
// into a PostgreSQL database of the test's own server: the same entries on both.

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ArchiveBackends.h"
#include "CtlRun.h"
#include "device/CardFile.h"
#include "device/DeviceFile.h"
#include "device/DeviceRecord.h"

namespace {

// Each test runs once per archive backend, with its own archive location from m_locations and a
// temporary folder for the files the commands write.
class CliHistoryTest : public testing::TestWithParam<Backend> {
protected:
    // m_locations is built from the backend parameter before the body runs, so NewLocation can
    // hand out the archive that every Run of this test passes as --archive.
    CliHistoryTest() : m_locations(GetParam()) { m_archive = m_locations.NewLocation(); }

    // kv450ctl with --archive of the test's archive.
    CtlRun Run(const QStringList& args) const {
        // --archive comes ahead of everything in args. A caller that also passes --no-archive
        // therefore gives both flags, which the tests expect to be a usage error.
        return Ctl(QStringList{QStringLiteral("--archive"), m_archive} + args);
    }
    CtlRun Simulated(const QStringList& args) const {
        // --simulate goes after --archive and before args, so each command talks to the simulated
        // station and is recorded in the test's archive.
        return Run(QStringList{QStringLiteral("--simulate")} + args);
    }
    QString PathIn(const QString& name) const { return m_dir.filePath(name); }
    // The listing's lines split at the tabs.
    std::vector<QStringList> Listing(const QStringList& extra = {}) const {
        const CtlRun run = Run(QStringList{QStringLiteral("history")} + extra);
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value; a failure is reported and whatever output came is still split and returned.
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        std::vector<QStringList> rows;
        // SkipEmptyParts drops the empty piece after the final newline, so an empty listing gives
        // no rows. Columns as the tests read them: 0 the entry id, 2 the station serial, 3 the
        // operation, 4 the result, 5 details that include the file's path.
        for (const QString& line : run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            rows.push_back(line.split(QLatin1Char('\t')));
        return rows;
    }

    ArchiveLocations m_locations;
    QString m_archive;
    QTemporaryDir m_dir;
};

TEST_P(CliHistoryTest, BusCommandsAreListedWithTheirSnapshotsAndReadings) {
    const QString file = PathIn(QStringLiteral("x.ddx"));
    // Four recorded commands in order. The listing must give them back in the same order, with
    // cards list recorded under the operation name cards-read.
    for (const QStringList& args :
         {QStringList{"upload", "-o", file}, QStringList{"diagnose", "1-3"},
          QStringList{"cards", "list"}, QStringList{"check", "1-2"}}) {
        const CtlRun run = Simulated(args);
        ASSERT_EQ(run.exitCode, 0) << args.join(' ').toStdString() << run.err.toStdString();
        // A warning on standard error would mean the entry was not recorded, as the fault test
        // below shows for an archive that cannot be used.
        EXPECT_FALSE(run.err.contains(QStringLiteral("warning"))) << run.err.toStdString();
    }
    const std::vector<QStringList> rows = Listing();
    ASSERT_EQ(rows.size(), 4u);
    const QStringList operations = {"upload", "diagnose", "cards-read", "check"};
    for (size_t i = 0; i < rows.size(); ++i) {
        // Six tab-separated columns per row; the message joins them with | so a misplaced tab
        // shows.
        ASSERT_EQ(rows[i].size(), 6) << rows[i].join('|').toStdString();
        EXPECT_EQ(rows[i][3], operations[i]);
        EXPECT_EQ(rows[i][4], QStringLiteral("succeeded"));
    }
    // Every entry names the station by the serial number it reported.
    const QString serial = rows[0][2];
    EXPECT_FALSE(serial.isEmpty());
    for (const QStringList& row : rows)
        EXPECT_EQ(row[2], serial);
    EXPECT_TRUE(rows[0][5].contains(file));
    // --station keeps only the entries of that serial: all four for the reported one, none for a
    // serial that no entry carries.
    EXPECT_EQ(Listing({"--station", serial}).size(), 4u);
    EXPECT_TRUE(Listing({"--station", "0000000001"}).empty());

    // The upload's snapshot is the record that was saved, on standard output or into a file.
    const QString shown = PathIn(QStringLiteral("shown.ddx"));
    // The entry id from column 0 selects the snapshot, and -o writes it to a file.
    const CtlRun toFile = Run({"history", "show", rows[0][0], "-o", shown});
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err.toStdString();
    DeviceRecord uploaded;
    LoadDeviceFile(uploaded, file);
    DeviceRecord snapshot;
    LoadDeviceFile(snapshot, shown);
    EXPECT_EQ(snapshot.ProjectName(), uploaded.ProjectName());
    EXPECT_EQ(snapshot.NameListModel(), uploaded.NameListModel());
    EXPECT_EQ(snapshot.NameList().size(), uploaded.NameList().size());
    // Run through QProcess so that standard output is compared as raw bytes with the file written
    // by -o, without decoding it as text first.
    QProcess toStdout;
    StartCtl(toStdout, {"--archive", m_archive, "history", "show", rows[0][0]});
    ASSERT_TRUE(toStdout.waitForFinished(60000));
    QFile written(shown);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(toStdout.readAllStandardOutput(), written.readAll());

    // The card list's snapshot is a card file.
    const QString cards = PathIn(QStringLiteral("cards.acd"));
    // rows[2] is the cards-read entry, whose snapshot is saved as a card file. LoadCardFile fills
    // the two master card strings and returns the cards.
    ASSERT_EQ(Run({"history", "show", rows[2][0], "-o", cards}).exitCode, 0);
    QString add;
    QString del;
    EXPECT_FALSE(LoadCardFile(cards, add, del).empty());

    // A check has readings and no snapshot.
    const CtlRun noSnapshot = Run({"history", "show", rows[3][0], "-o", PathIn("c.ddx")});
    // Exit 1 and no file at the -o path: the command must fail before it creates anything.
    EXPECT_EQ(noSnapshot.exitCode, 1);
    EXPECT_TRUE(noSnapshot.err.contains(QStringLiteral("no snapshot")))
        << noSnapshot.err.toStdString();
    EXPECT_FALSE(QFile::exists(PathIn("c.ddx")));

    // The voltages of the diagnose, as lines and as JSON.
    const CtlRun volts = Run({"history", "voltages", serial});
    ASSERT_EQ(volts.exitCode, 0) << volts.err.toStdString();
    // One line per user code of diagnose 1-3 and no header, so three newlines.
    EXPECT_EQ(volts.out.count(QLatin1Char('\n')), 3);
    // A user code after the serial narrows the readings to that code. User code 2 was in the
    // diagnose range 1-3 and answered online.
    const CtlRun one = Run({"history", "voltages", serial, "2", "--json"});
    ASSERT_EQ(one.exitCode, 0) << one.err.toStdString();
    const QJsonArray readings = QJsonDocument::fromJson(one.out.toUtf8())["readings"].toArray();
    ASSERT_EQ(readings.size(), 1);
    EXPECT_EQ(readings[0]["userCode"].toInt(), 2);
    EXPECT_EQ(readings[0]["online"].toString(), QStringLiteral("online"));
    EXPECT_GT(readings[0]["workVoltage"].toDouble(), 0.0);

    // Two snapshots of different kinds do not compare.
    const CtlRun diff = Run({"history", "diff", rows[0][0], rows[2][0]});
    EXPECT_EQ(diff.exitCode, 1);
    EXPECT_TRUE(diff.err.contains(QStringLiteral("of a kind"))) << diff.err.toStdString();

    // The JSON listing says the same.
    const CtlRun json = Run({"history", "--json"});
    ASSERT_EQ(json.exitCode, 0);
    // The JSON entries keep the listing's order, so index 0 is the upload and index 1 the
    // diagnose; snapshot names the kind of snapshot.
    const QJsonArray entries = QJsonDocument::fromJson(json.out.toUtf8())["entries"].toArray();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0]["operation"].toString(), QStringLiteral("upload"));
    EXPECT_EQ(entries[0]["snapshot"].toString(), QStringLiteral("device-file"));
    EXPECT_EQ(entries[1]["result"].toString(), QStringLiteral("succeeded"));
}

// Two snapshots compare in the lines of kv450ctl diff and cards diff: an upload and the apply
// of the same file with another project name and card list differ in exactly that.
TEST_P(CliHistoryTest, DiffPrintsWhatChangedBetweenTwoSnapshots) {
    const QString file = PathIn(QStringLiteral("x.ddx"));
    const QString cards = PathIn(QStringLiteral("c.acd"));
    // Four entries in order: upload (rows[0]), cards backup (rows[1]), apply (rows[2]), cards sync
    // (rows[3]). Between them the saved files are edited, so the later snapshots differ by one
    // project name and one card.
    ASSERT_EQ(Simulated({"upload", "-o", file}).exitCode, 0);
    ASSERT_EQ(Simulated({"cards", "backup", "-o", cards}).exitCode, 0);
    DeviceRecord device;
    LoadDeviceFile(device, file);
    const QString before = device.ProjectName();
    device.SetProjectName(QStringLiteral("Other"));
    SaveDeviceFile(device, file);
    QString add;
    QString del;
    CardList list = LoadCardFile(cards, add, del);
    ASSERT_FALSE(list.empty());
    // The first card is taken out of the backup. The sync then leaves the station with one card
    // fewer, and this number is the one the card diff must report.
    const QString removed = list.front().CardNo();
    list.erase(list.begin());
    SaveCardFile(cards, list, add, del);
    const CtlRun apply = Simulated({"apply", file, "--yes"});
    ASSERT_EQ(apply.exitCode, 0) << apply.err.toStdString();
    const CtlRun sync = Simulated({"cards", "sync", cards, "--masters", "--yes"});
    ASSERT_EQ(sync.exitCode, 0) << sync.err.toStdString();

    const std::vector<QStringList> rows = Listing();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2][3], QStringLiteral("apply"));
    EXPECT_EQ(rows[3][3], QStringLiteral("cards-sync"));
    // Diff exit codes seen in these tests: 0 with no output for identical snapshots, 3 when they
    // differ, 1 when they cannot be compared.
    const CtlRun same = Run({"history", "diff", rows[0][0], rows[0][0]});
    EXPECT_EQ(same.exitCode, 0) << same.err.toStdString();
    EXPECT_TRUE(same.out.isEmpty()) << same.out.toStdString();
    const CtlRun record = Run({"history", "diff", rows[0][0], rows[2][0]});
    EXPECT_EQ(record.exitCode, 3) << record.err.toStdString();
    // One tab-separated line per changed field: section, field name as in the file, old value, new
    // value. Here that is project, DevProjectName, the uploaded name, Other.
    EXPECT_EQ(record.out, QStringLiteral("project\tDevProjectName\t%1\tOther\n").arg(before));
    const CtlRun card = Run({"history", "diff", rows[1][0], rows[3][0]});
    EXPECT_EQ(card.exitCode, 3) << card.err.toStdString();
    // A card missing from the second snapshot gives a line that starts with - and its card number,
    // and that is the only line.
    EXPECT_TRUE(card.out.startsWith(QStringLiteral("-\t") + removed + QLatin1Char('\t')))
        << card.out.toStdString();
    EXPECT_EQ(card.out.count(QLatin1Char('\n')), 1) << card.out.toStdString();
}

TEST_P(CliHistoryTest, NoArchiveRecordsNothingAndUnknownEntriesFail) {
    // Simulated already adds --archive, so this command line carries both --archive and
    // --no-archive.
    ASSERT_EQ(Simulated({"--no-archive", "cards", "list"}).exitCode, 2)
        << "--archive and --no-archive together are a usage error";
    // Ctl is called directly, so --no-archive stands alone. The upload succeeds, and the test's
    // archive stays empty.
    const CtlRun off =
        Ctl({"--no-archive", "--simulate", "upload", "-o", PathIn(QStringLiteral("y.ddx"))});
    ASSERT_EQ(off.exitCode, 0) << off.err.toStdString();
    EXPECT_TRUE(Listing().empty());
    // Entry 4711 does not exist in the empty archive, which gives exit 1. A voltages request for
    // user code 33 is refused with exit 2 instead.
    EXPECT_EQ(Run({"history", "show", "4711"}).exitCode, 1);
    EXPECT_EQ(Run({"history", "voltages", "1217123456", "33"}).exitCode, 2);
}

// Every TEST_P above runs once on SQLite and once on PostgreSQL; BackendName gives each instance
// its name.
INSTANTIATE_TEST_SUITE_P(Cli, CliHistoryTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

TEST(CliHistoryFaultTest, ArchiveThatCannotBeUsedIsAWarningAndTheOperationStands) {
    EnsureApplication();
    QTemporaryDir dir;
    // 2048 bytes of 'z' are not an SQLite database, so the archive path exists but cannot be used.
    const QString archive = dir.filePath(QStringLiteral("damaged.sqlite"));
    {
        // The scope closes the QFile, which flushes the bytes before kv450ctl opens the archive.
        QFile file(archive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'z'));
    }
    const QString output = dir.filePath(QStringLiteral("z.ddx"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // KV450_ARCHIVE chooses the archive in place of --archive. The child gets the rest of the
    // test's environment unchanged.
    env.insert(QStringLiteral("KV450_ARCHIVE"), archive);
    const CtlRun run = Ctl({"--simulate", "upload", "-o", output}, env);
    // The upload itself stands: exit 0 and the output file written, with only a warning that names
    // the archive.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(QFile::exists(output));
    EXPECT_TRUE(run.err.contains(QStringLiteral("warning: not recorded in the history")))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(archive)) << run.err.toStdString();
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The damaged file is left byte for byte as it was, and reading the history from it fails with
    // exit 1.
    EXPECT_EQ(file.readAll(), QByteArray(2048, 'z'));
    const CtlRun history = Ctl({"history"}, env);
    EXPECT_EQ(history.exitCode, 1);
}

}  // namespace
