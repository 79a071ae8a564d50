// The history archive's figures, on SQLite and on PostgreSQL: the time the recording of a
// 32-flat upload's entry adds to the upload (at most 20 ms), the database size per 1000
// uploads, and the listing of one station's timeline among 100 000 entries of 100 stations
// (under 0.5 s).
//
//   archive_bench                 an SQLite file in a temporary folder, and a PostgreSQL
//                                 server of its own (initdb, as the tests do)
//   archive_bench LOCATION ...    these archives (a file, or postgresql://USER@HOST:PORT/DB:
//                                 an empty database; the password from PGPASSWORD/~/.pgpass)

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "archive/Archive.h"
#include "device/DeviceRecord.h"
#include "ops/OperationEntries.h"
#include "support/PostgresServer.h"
#include "support/SampleRecord.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kUploads = 1000;
constexpr int kStations = 100;
constexpr int kEntriesPerStation = 1000;
constexpr int kRowsPerInsert = 500;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

QString SerialOf(int station) {
    return QStringLiteral("12170%1").arg(station, 5, 10, QLatin1Char('0'));
}

// The bytes the archive takes on disk or in the server.
qint64 ArchiveSize(const Archive& archive) {
    const ArchiveLocation& location = archive.Location();
    if (location.kind == ArchiveLocation::Kind::SqliteFile) {
        return QFileInfo(location.filePath).size() +
               QFileInfo(location.filePath + QStringLiteral("-wal")).size();
    }
    QSqlDatabase db = AddArchiveConnection(location, QStringLiteral("size"));
    qint64 size = -1;
    if (db.open()) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT pg_database_size(current_database())")) &&
            query.next())
            size = query.value(0).toLongLong();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("size"));
    return size;
}

// 1000 uploads recorded one by one: what each recording adds, and the size they take.
bool BenchRecording(const ArchiveLocation& location) {
    std::unique_ptr<Archive> archive = Archive::Open(location);
    if (archive->GetState() != Archive::State::Writable) {
        std::printf("  %s\n", qPrintable(archive->Message()));
        return false;
    }
    DeviceRecord device;
    FillSampleRecord(device);  // 32 flats
    const qint64 sizeBefore = ArchiveSize(*archive);
    std::vector<double> times;
    for (int i = 0; i < kUploads; ++i) {
        const auto start = Clock::now();
        OperationEntry entry =
            EntryFromOutcome(OperationKind::Upload, nullptr, QStringLiteral("read into bench.ddx"));
        entry.station = IdentityOf(device);
        AttachDeviceSnapshot(entry, device);
        archive->Record(entry);
        times.push_back(MsSince(start));
    }
    const auto slowest = std::max_element(times.begin(), times.end()) - times.begin();
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    std::printf(
        "  recording a 32-flat upload: mean %.2f ms, median %.2f ms, 95%% %.2f ms, "
        "max %.2f ms at upload %d (limit 20 ms)\n",
        sum / times.size(), times[times.size() / 2], times[times.size() * 95 / 100], times.back(),
        int(slowest) + 1);
    std::printf("  size per %d uploads: %.1f KiB\n", kUploads,
                (ArchiveSize(*archive) - sizeBefore) / 1024.0);
    return true;
}

// 100 000 entries of 100 stations, written in bulk past the Archive (one transaction, many
// rows a statement), then the timeline of one station listed.
bool BenchListing(const ArchiveLocation& location) {
    std::unique_ptr<Archive> archive = Archive::Open(location);
    if (archive->GetState() != Archive::State::Writable) {
        std::printf("  %s\n", qPrintable(archive->Message()));
        return false;
    }
    // One entry per station through the archive creates the stations.
    for (int s = 1; s <= kStations; ++s) {
        OperationEntry entry = EntryFromOutcome(OperationKind::OnlineCheck, nullptr);
        entry.station = {SerialOf(s), QStringLiteral("KV450-A"), {}, {}};
        archive->Record(entry);
    }
    const bool sqlite = location.kind == ArchiveLocation::Kind::SqliteFile;
    QSqlDatabase db = AddArchiveConnection(location, QStringLiteral("fill"));
    const auto fillStart = Clock::now();
    bool ok = db.open() && db.transaction();
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-400);
    for (int i = 0; ok && i < kStations * (kEntriesPerStation - 1); i += kRowsPerInsert) {
        QStringList rows;
        for (int k = i; k < i + kRowsPerInsert; ++k) {
            const int station = k % kStations + 1;
            rows << QStringLiteral(
                        "((SELECT id FROM stations WHERE serial = '%1'), '%2', "
                        "'bench', 'bench', '1.0', 'check', 'succeeded', "
                        "'user codes 1-8: 8 online', '', 'none', NULL)")
                        .arg(SerialOf(station))
                        .arg(base.addSecs(k).toString(Qt::ISODateWithMs));
        }
        QSqlQuery insert(db);
        ok = insert.exec(QStringLiteral("INSERT INTO entries (station_id, at_utc, operator_name, "
                                        "host, program_version, operation, result, summary, "
                                        "part_way, snapshot_kind, snapshot) VALUES ") +
                         rows.join(QStringLiteral(", ")));
        if (!ok)
            std::printf("  %s\n", qPrintable(insert.lastError().text()));
    }
    ok = ok && db.commit();
    if (!sqlite && ok)
        QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    if (!ok)
        return false;
    std::printf("  %d entries of %d stations written in %.1f s\n", kStations * kEntriesPerStation,
                kStations, MsSince(fillStart) / 1000.0);

    double worst = 0;
    size_t listed = 0;
    for (const int station : {1, 50, 100}) {
        const auto start = Clock::now();
        listed = archive->List(SerialOf(station)).size();
        worst = std::max(worst, MsSince(start));
    }
    std::printf("  one station's timeline (%zu entries) listed in at most %.1f ms (limit 500 ms)\n",
                listed, worst);
    const auto allStart = Clock::now();
    const size_t all = archive->List().size();
    std::printf("  every entry (%zu) listed in %.1f ms\n", all, MsSince(allStart));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::unique_ptr<PostgresServer> server;
    QStringList locations;
    for (int i = 1; i < argc; ++i)
        locations << QString::fromLocal8Bit(argv[i]);
    if (locations.isEmpty()) {
        locations << dir.filePath(QStringLiteral("archive.sqlite"));
        server = std::make_unique<PostgresServer>();
        QString error;
        if (!server->Start(&error) ||
            !server->CreateDatabase(QStringLiteral("bench_record"), &error) ||
            !server->CreateDatabase(QStringLiteral("bench_list"), &error)) {
            std::printf("PostgreSQL: %s\n", qPrintable(error));
            server.reset();
        } else {
            locations << server->Location(QStringLiteral("bench_record"));
        }
    }
    bool ok = true;
    for (const QString& text : locations) {
        QString error;
        const std::optional<ArchiveLocation> location = ParseArchiveLocation(text, &error);
        if (!location) {
            std::printf("%s: %s\n", qPrintable(text), qPrintable(error));
            return 2;
        }
        const bool sqlite = location->kind == ArchiveLocation::Kind::SqliteFile;
        std::printf("%s (%s)\n", sqlite ? "SQLite" : "PostgreSQL", qPrintable(text));
        ok = BenchRecording(*location) && ok;
        // The listing gets an archive of its own: a second file, or the second database.
        ArchiveLocation listing = *location;
        if (sqlite)
            listing.filePath = location->filePath + QStringLiteral(".list");
        else if (server)
            listing.database = QStringLiteral("bench_list");
        ok = BenchListing(listing) && ok;
    }
    return ok ? 0 : 1;
}
