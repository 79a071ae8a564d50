// The archive on SQLite and on PostgreSQL, the same cases on both: what each kind of operation
// records, listing, the snapshots, the voltage series, the migration from layout 1, two
// writers at once, an archive of a newer layout, and a snapshot edited by hand.

#include <QSqlQuery>

#include <gtest/gtest.h>

#include <thread>

#include "ArchiveBackends.h"
#include "archive/Archive.h"
#include "archive/ArchiveRecorder.h"
#include "device/CardFile.h"
#include "device/DeviceFile.h"
#include "lang/Failure.h"
#include "ops/OperationEntries.h"
#include "support/QStringPrint.h"
#include "support/SampleRecord.h"

namespace {

const QString kSerial = QStringLiteral("1217000042");
const QString kOtherSerial = QStringLiteral("1217000099");

OperationEntry MakeEntry(OperationKind kind, const QString& serial,
                         OperationResult result = OperationResult::Succeeded) {
    OperationEntry entry = EntryFromOutcome(kind, nullptr, QStringLiteral("done"));
    entry.result = result;
    entry.station = {serial, QStringLiteral("KV450-A"), {}, {}};
    return entry;
}

OperationEntry UploadEntry(const QString& serial = kSerial) {
    DeviceRecord device;
    FillSampleRecord(device);
    device.SetSerial(serial);
    OperationEntry entry = EntryFromOutcome(OperationKind::Upload, nullptr, QStringLiteral("read"));
    AttachDeviceSnapshot(entry, device);
    return entry;
}

OperationEntry DiagnoseEntry(double working, const QString& serial = kSerial) {
    OperationEntry entry = MakeEntry(OperationKind::Diagnose, serial);
    entry.monitors = {{1, MonitorState::Online, working, working + 1.0},
                      {2, MonitorState::Offline, std::nullopt, std::nullopt},
                      {3, MonitorState::Error, std::nullopt, std::nullopt}};
    return entry;
}

// Everything the archive keeps of an entry, the time to the millisecond.
void ExpectSameEntry(const OperationEntry& stored, const OperationEntry& recorded) {
    EXPECT_EQ(stored.operation, recorded.operation);
    EXPECT_EQ(stored.result, recorded.result);
    EXPECT_EQ(stored.summary, recorded.summary);
    EXPECT_EQ(stored.partWayReport, recorded.partWayReport);
    EXPECT_EQ(stored.station.serial, recorded.station.serial);
    EXPECT_EQ(stored.station.model, recorded.station.model);
    EXPECT_EQ(stored.timeUtc.toMSecsSinceEpoch(), recorded.timeUtc.toMSecsSinceEpoch());
    EXPECT_EQ(stored.operatorName, recorded.operatorName);
    EXPECT_EQ(stored.host, recorded.host);
    EXPECT_EQ(stored.programVersion, recorded.programVersion);
    EXPECT_EQ(stored.snapshotKind, recorded.snapshotKind);
    EXPECT_EQ(stored.snapshot, recorded.snapshot);
    EXPECT_EQ(stored.monitors, recorded.monitors);
}

class ArchiveSuite : public testing::TestWithParam<Backend> {
protected:
    ArchiveSuite() : m_locations(GetParam()) {}

    // A new archive, opened and writable.
    std::unique_ptr<Archive> OpenNew() {
        m_location = ParsedLocation(m_locations.NewLocation());
        return Reopen();
    }
    std::unique_ptr<Archive> Reopen() {
        std::unique_ptr<Archive> archive = Archive::Open(m_location);
        return archive;
    }

    ArchiveLocations m_locations;
    ArchiveLocation m_location;
};

TEST_P(ArchiveSuite, KeepsEveryKindOfEntryWhole) {
    std::unique_ptr<Archive> archive = OpenNew();
    ASSERT_EQ(archive->GetState(), Archive::State::Writable) << archive->Message().toStdString();
    EXPECT_EQ(archive->SchemaVersion(), kArchiveSchemaVersion);

    OperationEntry partWay = MakeEntry(OperationKind::Download, kSerial);
    partWay.result = OperationResult::PartlyDone;
    partWay.summary = QStringLiteral("Download failed");
    partWay.partWayReport = QStringLiteral("Written: parameters. Not written: name entries 1-32.");
    OperationEntry cards = MakeEntry(OperationKind::CardsBackup, kSerial);
    AttachCardSnapshot(cards, {{"01", "00012345", "Baker"}, {"02", "00054321"}},
                       QStringLiteral("00000001"), QStringLiteral("00000000"));
    const OperationEntry failed =
        MakeEntry(OperationKind::OnlineCheck, kOtherSerial, OperationResult::Failed);
    std::vector<OperationEntry> recorded = {UploadEntry(), partWay, cards, DiagnoseEntry(20.5),
                                            failed};
    // The listing goes by the time each operation ended: one second apart, in this order.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (size_t i = 0; i < recorded.size(); ++i)
        recorded[i].timeUtc = start.addSecs(qint64(i));
    std::vector<qint64> ids;
    for (const OperationEntry& entry : recorded)
        ids.push_back(archive->Record(entry));

    for (size_t i = 0; i < recorded.size(); ++i) {
        SCOPED_TRACE(OperationWord(recorded[i].operation).toStdString());
        const std::optional<ArchivedEntry> stored = archive->Entry(ids[i]);
        ASSERT_TRUE(stored);
        ExpectSameEntry(stored->entry, recorded[i]);
        if (recorded[i].snapshotKind != SnapshotKind::None) {
            EXPECT_EQ(SnapshotProblem(stored->entry), QString());
        }
    }
    EXPECT_FALSE(archive->Entry(ids.back() + 1000));

    // The listing, oldest first, with the words kv450ctl prints.
    const std::vector<ArchiveListing> all = archive->List();
    ASSERT_EQ(all.size(), recorded.size());
    EXPECT_EQ(all[1].operation, QStringLiteral("download"));
    EXPECT_EQ(all[1].result, QStringLiteral("partly-done"));
    EXPECT_EQ(all[2].snapshotKind, QStringLiteral("card-file"));
    EXPECT_EQ(all[4].serial, kOtherSerial);
    EXPECT_EQ(all[4].result, QStringLiteral("failed"));
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].id, ids[i]);
}

TEST_P(ArchiveSuite, ListsOneStationsTimelineAndKeepsItsLastNames) {
    std::unique_ptr<Archive> archive = OpenNew();
    ASSERT_EQ(archive->GetState(), Archive::State::Writable) << archive->Message().toStdString();
    const qint64 first = archive->Record(UploadEntry(kSerial));
    archive->Record(UploadEntry(kOtherSerial));
    // A check knows only serial and model: the names the upload stored stay.
    const qint64 last = archive->Record(MakeEntry(OperationKind::OnlineCheck, kSerial));

    const std::vector<ArchiveListing> mine = archive->List(kSerial);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].id, first);
    EXPECT_EQ(mine[1].id, last);
    EXPECT_TRUE(archive->List(QStringLiteral("0000000000")).empty());
    const std::optional<ArchivedEntry> check = archive->Entry(last);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->entry.station.projectName, QStringLiteral("Harbour View"));
    EXPECT_EQ(check->entry.station.deviceName, QStringLiteral("Block C"));
}

TEST_P(ArchiveSuite, VoltagesComeFromDiagnoseEntriesOnly) {
    std::unique_ptr<Archive> archive = OpenNew();
    ASSERT_EQ(archive->GetState(), Archive::State::Writable) << archive->Message().toStdString();
    const qint64 first = archive->Record(DiagnoseEntry(20.25));
    OperationEntry check = MakeEntry(OperationKind::OnlineCheck, kSerial);
    check.monitors = {{1, MonitorState::Online, std::nullopt, std::nullopt}};
    archive->Record(check);
    archive->Record(DiagnoseEntry(30.0, kOtherSerial));
    const qint64 second = archive->Record(DiagnoseEntry(19.5));

    const std::vector<VoltagePoint> all = archive->Voltages(kSerial);
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[0].entryId, first);
    EXPECT_EQ(all[0].userCode, 1);
    EXPECT_EQ(all[1].state, MonitorState::Offline);
    EXPECT_FALSE(all[1].workVoltage);
    EXPECT_EQ(all[3].entryId, second);

    const std::vector<VoltagePoint> one = archive->Voltages(kSerial, 1);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].workVoltage, 20.25);
    EXPECT_EQ(one[0].standbyVoltage, 21.25);
    EXPECT_EQ(one[1].workVoltage, 19.5);
}

TEST_P(ArchiveSuite, MigratesLayoutOneAndKeepsItsEntries) {
    m_location = ParsedLocation(m_locations.NewLocation());
    if (m_location.kind == ArchiveLocation::Kind::SqliteFile)
        QDir().mkpath(QFileInfo(m_location.filePath).absolutePath());
    {
        RawConnection raw(m_location);
        QSqlDatabase db = raw.Db();
        CreateSchemaVersion1(
            db, GetParam() == Backend::Sqlite ? ArchiveDialect::Sqlite : ArchiveDialect::Postgres);
        raw.Exec(QStringLiteral("INSERT INTO stations (serial, model, project_name, device_name, "
                                "first_seen, last_seen) VALUES (?, 'KV450-A', 'Old', 'B', "
                                "'2025-01-02T03:04:05.000Z', '2025-01-02T03:04:05.000Z')"),
                 {kSerial});
        raw.Exec(QStringLiteral(
            "INSERT INTO entries (station_id, at_utc, operator_name, host, program_version, "
            "operation, result, summary, snapshot_kind, snapshot) SELECT id, "
            "'2025-01-02T03:04:05.000Z', 'ann', 'pc1', '0.9', 'diagnose', 'succeeded', 'old', "
            "'none', NULL FROM stations"));
    }
    std::unique_ptr<Archive> archive = Reopen();
    ASSERT_EQ(archive->GetState(), Archive::State::Writable) << archive->Message().toStdString();
    EXPECT_EQ(archive->SchemaVersion(), 2);
    const std::vector<ArchiveListing> old = archive->List(kSerial);
    ASSERT_EQ(old.size(), 1u);
    EXPECT_EQ(old[0].summary, QStringLiteral("old"));
    const std::optional<ArchivedEntry> entry = archive->Entry(old[0].id);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->entry.partWayReport, QString());
    EXPECT_TRUE(entry->entry.monitors.empty());
    // What version 2 added is there: readings and part-way reports are kept.
    archive->Record(DiagnoseEntry(20.0));
    EXPECT_EQ(archive->Voltages(kSerial).size(), 3u);
    // Opened again, nothing is migrated twice.
    archive.reset();
    archive = Reopen();
    EXPECT_EQ(archive->GetState(), Archive::State::Writable) << archive->Message().toStdString();
    EXPECT_EQ(archive->List().size(), 2u);
}

TEST_P(ArchiveSuite, TwoWritersAtOnceKeepBothTheirEntries) {
    m_location = ParsedLocation(m_locations.NewLocation());
    constexpr int kEach = 15;
    // Both open the archive that does not exist yet at the same moment: one creates it, the
    // other waits; then both write at once.
    const auto writer = [this](const QString& serial, QString* problem) {
        std::unique_ptr<Archive> archive = Archive::Open(m_location);
        if (archive->GetState() != Archive::State::Writable) {
            *problem = archive->Message();
            return;
        }
        try {
            for (int i = 0; i < kEach; ++i)
                archive->Record(MakeEntry(OperationKind::OnlineCheck, serial));
        } catch (const Failure& failure) {
            *problem = failure.Text();
        }
    };
    QString problemA;
    QString problemB;
    std::thread a(writer, kSerial, &problemA);
    std::thread b(writer, kOtherSerial, &problemB);
    a.join();
    b.join();
    EXPECT_EQ(problemA, QString());
    EXPECT_EQ(problemB, QString());
    std::unique_ptr<Archive> archive = Reopen();
    EXPECT_EQ(archive->List(kSerial).size(), size_t(kEach));
    EXPECT_EQ(archive->List(kOtherSerial).size(), size_t(kEach));
}

TEST_P(ArchiveSuite, ArchiveOfANewerLayoutIsOnlyRead) {
    std::unique_ptr<Archive> archive = OpenNew();
    ASSERT_EQ(archive->GetState(), Archive::State::Writable) << archive->Message().toStdString();
    const qint64 id = archive->Record(UploadEntry());
    archive.reset();
    RawConnection(m_location).Exec(QStringLiteral("UPDATE schema_version SET version = 3"));

    archive = Reopen();
    EXPECT_EQ(archive->GetState(), Archive::State::ReadOnly);
    EXPECT_TRUE(archive->Message().contains(QStringLiteral("newer version")))
        << archive->Message().toStdString();
    ASSERT_EQ(archive->List().size(), 1u);
    EXPECT_TRUE(archive->Entry(id));
    EXPECT_THROW(archive->Record(UploadEntry()), Failure);

    QStringList warnings;
    ArchiveRecorder recorder(m_location, [&](const QString& w) { warnings << w; });
    recorder.Record(UploadEntry());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("newer version"))) << warnings[0].toStdString();
    EXPECT_EQ(Reopen()->List().size(), 1u);
}

TEST_P(ArchiveSuite, SnapshotEditedByHandIsListedButNotOpened) {
    std::unique_ptr<Archive> archive = OpenNew();
    ASSERT_EQ(archive->GetState(), Archive::State::Writable) << archive->Message().toStdString();
    const qint64 id = archive->Record(UploadEntry());
    RawConnection(m_location)
        .Exec(QStringLiteral("UPDATE entries SET snapshot = ? WHERE id = ?"),
              {QByteArray("<Device><broken"), id});

    ASSERT_EQ(archive->List().size(), 1u);
    const std::optional<ArchivedEntry> entry = archive->Entry(id);
    ASSERT_TRUE(entry);
    EXPECT_NE(SnapshotProblem(entry->entry), QString());
}

TEST_P(ArchiveSuite, RecorderKeepsEntriesAndSaysNothing) {
    m_location = ParsedLocation(m_locations.NewLocation());
    QStringList warnings;
    ArchiveRecorder recorder(m_location, [&](const QString& w) { warnings << w; });
    recorder.Record(UploadEntry());
    recorder.Record(DiagnoseEntry(20.0));
    EXPECT_EQ(warnings, QStringList());
    EXPECT_GT(recorder.LastEntryId(), 0);
    EXPECT_EQ(Reopen()->List().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Archive, ArchiveSuite, testing::Values(Backend::Sqlite, Backend::Postgres),
                         BackendName);

}  // namespace
