/*
 * Opens an operation archive in SQLite or PostgreSQL through a Qt SQL connection of its own,
 * brings its schema to the version this program writes, and records entries. Open connects, then
 * Prepare reads the schema version and creates or migrates the schema inside one write
 * transaction. The outcome is kept in m_state (Unavailable, ReadOnly or Writable), with m_message
 * saying why. Record refuses unless the archive is Writable; it upserts the station by serial,
 * inserts the entry and its monitor readings, and either commits all of them or rolls all of them
 * back. Database errors travel as Failure exceptions that carry the driver's error text.
 */
#include "archive/Archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "lang/Failure.h"

namespace {

// The advisory lock that serialises the creation and migration of a PostgreSQL archive.
constexpr int kSchemaLockKey = 450450;

// Each Archive gets its own connection name from a process-wide atomic counter (kv450-archive-1,
// -2, ...). Two archives therefore never share a Qt connection, and the destructor removes only
// its own.
QString NewConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("kv450-archive-%1").arg(++counter);
}

QString SystemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Makes the SQLite file ready for the driver: its folder (0700 when created here) and the file
// itself (created empty with mode 0600, so that the driver never creates it with another).
// A file that is there is only read: its first bytes must be those of an SQLite database (an
// empty file is a new database). Returns the problem, empty when there is none.
QString PrepareSqliteFile(const QString& path) {
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            return QStringLiteral("its folder %1 cannot be created").arg(folder);
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    if (file.exists()) {
        if (!file.isFile())
            return QStringLiteral("it is no file");
        if (file.size() == 0)
            return {};
        QFile existing(path);
        if (!existing.open(QIODevice::ReadOnly))
            return QStringLiteral("it cannot be read: %1").arg(existing.errorString());
        static const QByteArray kHeader("SQLite format 3\0", 16);
        // An SQLite file holds at least its 100-byte header, which begins with these 16 bytes. A
        // shorter file, or one with other first bytes, is refused before the driver opens it, so
        // the driver never writes into it.
        if (file.size() < 100 || existing.read(kHeader.size()) != kHeader)
            return QStringLiteral("it is damaged or no archive; it is left as it is");
        return {};
    }
    // O_EXCL creates the file only if it is absent. If another process created it after the
    // exists() check, EEXIST is taken as success and that file is used as found.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST)
        return QStringLiteral("it cannot be created: %1").arg(SystemError());
    if (fd >= 0)
        ::close(fd);
    return {};
}

// Runs a statement that answers with one row (PRAGMA) and ignores the answer. Throws Failure.
void ExecReading(QSqlDatabase& db, const QString& sql) {
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw Failure(QString(), query.lastError().text());
    while (query.next()) {
    }
}

QString TimeText(const QDateTime& time) {
    // An invalid time is recorded as the current time. Valid times are converted to UTC, so every
    // stored time has the same ISO form with milliseconds.
    const QDateTime utc = time.isValid() ? time.toUTC() : QDateTime::currentDateTimeUtc();
    return utc.toString(Qt::ISODateWithMs);
}

// A text column is never NULL: an empty QString that is null would bind as NULL.
QVariant Text(const QString& text) {
    return text.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(text);
}

QVariant Volts(const std::optional<double>& volts) {
    // An absent reading binds as a NULL typed as double, not as zero.
    return volts ? QVariant(*volts) : QVariant(QMetaType::fromType<double>());
}

// Runs a prepared query that returns one id. Throws Failure.
qint64 ExecReturningId(QSqlQuery& query) {
    if (!query.exec() || !query.next())
        throw Failure(QString(), query.lastError().text());
    const qint64 id = query.value(0).toLongLong();
    query.finish();  // SQLite commits nothing while a statement is still open
    return id;
}

}  // namespace

Archive::Archive(ArchiveLocation location, ArchiveDialect dialect)
    : m_location(std::move(location)), m_dialect(dialect), m_connectionName(NewConnectionName()) {}

// The handle is fetched and closed inside its own scope, so no QSqlDatabase copy is alive when
// removeDatabase runs. Qt warns about a connection that is still in use otherwise.
Archive::~Archive() {
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase Archive::Db() const {
    return QSqlDatabase::database(m_connectionName, false);
}

std::unique_ptr<Archive> Archive::Open(const ArchiveLocation& location) {
    std::unique_ptr<Archive> archive(new Archive(location, DialectOf(location)));
    // Connect has already set Unavailable and the message. The archive is still returned so that
    // the caller can show why.
    if (!archive->Connect())
        return archive;
    try {
        archive->Prepare();
    } catch (const Failure& failure) {
        archive->m_state = State::Unavailable;
        archive->m_message = QStringLiteral("the archive %1 cannot be used: %2")
                                 .arg(location.Text(), failure.Text());
    }
    return archive;
}

bool Archive::Connect() {
    const auto unavailable = [this](const QString& why) {
        m_state = State::Unavailable;
        m_message = QStringLiteral("the archive %1 cannot be used: %2").arg(m_location.Text(), why);
        return false;
    };
    const bool sqlite = m_dialect == ArchiveDialect::Sqlite;
    const QString driver = sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
    if (!QSqlDatabase::isDriverAvailable(driver))
        return unavailable(QStringLiteral("the Qt SQL driver %1 is not installed (Debian: %2)")
                               .arg(driver, sqlite ? QStringLiteral("libqt6sql6-sqlite")
                                                   : QStringLiteral("libqt6sql6-psql")));
    if (sqlite) {
        if (const QString problem = PrepareSqliteFile(m_location.filePath); !problem.isEmpty())
            return unavailable(problem);
    }
    QSqlDatabase db = AddArchiveConnection(m_location, m_connectionName);
    if (!db.open())
        return unavailable(db.lastError().text().trimmed());
    return true;
}

void Archive::Prepare() {
    QSqlDatabase db = Db();
    if (m_dialect == ArchiveDialect::Sqlite)
        ExecReading(db, QStringLiteral("PRAGMA schema_version"));  // fails on a damaged file
    m_schemaVersion = ReadSchemaVersion(db);
    const auto newer = [this] {
        m_state = State::ReadOnly;
        m_message = QStringLiteral(
                        "the archive %1 was written by a newer version of this program (layout "
                        "%2, this one writes %3): it is only read, nothing is recorded")
                        .arg(m_location.Text())
                        .arg(m_schemaVersion)
                        .arg(kArchiveSchemaVersion);
    };
    if (m_schemaVersion > kArchiveSchemaVersion) {
        newer();
        return;
    }
    if (m_dialect == ArchiveDialect::Sqlite) {
        // Setting the journal mode answers with the resulting mode, so ExecReading is used here
        // rather than ExecSql.
        ExecReading(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        // With the write-ahead log a commit need not wait for the disk: a power cut may lose
        // the last entries, never the file.
        ExecSql(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    // Creation and migration run in one transaction. Either the archive reaches the current
    // version, or on any Failure the ROLLBACK leaves it as it was and the Failure goes on to Open,
    // which marks the archive Unavailable.
    if (m_schemaVersion < kArchiveSchemaVersion) {
        ExecSql(db, BeginWriteSql(m_dialect));
        try {
            // On PostgreSQL, a transaction-level advisory lock with a fixed key makes concurrent
            // programs migrate one after another. The lock is released by the COMMIT or ROLLBACK
            // that ends the transaction.
            if (m_dialect == ArchiveDialect::Postgres)
                ExecReading(db,
                            QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kSchemaLockKey));
            // Another program may have created or migrated it meanwhile.
            m_schemaVersion = ReadSchemaVersion(db);
            // A version of 0 is treated as an empty archive. The version-1 tables are created
            // first, and MigrateSchema is then called from version 1, as for any older archive.
            if (m_schemaVersion == 0) {
                CreateSchemaVersion1(db, m_dialect);
                m_schemaVersion = 1;
            }
            if (m_schemaVersion <= kArchiveSchemaVersion)
                MigrateSchema(db, m_dialect, m_schemaVersion);
            ExecSql(db, QStringLiteral("COMMIT"));
        } catch (const Failure&) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            throw;
        }
        // Rereading under the lock may show that another program has written a newer layout in the
        // meantime. The archive then becomes read-only instead of writable.
        if (m_schemaVersion > kArchiveSchemaVersion) {
            newer();
            return;
        }
        m_schemaVersion = kArchiveSchemaVersion;
    }
    m_state = State::Writable;
    m_message.clear();
}

qint64 Archive::Record(const OperationEntry& entry) {
    if (m_state != State::Writable)
        throw Failure(QString(), m_message);
    QSqlDatabase db = Db();
    const QString time = TimeText(entry.timeUtc);
    ExecSql(db, BeginWriteSql(m_dialect));
    try {
        QSqlQuery station(db);
        // The station row is keyed by serial. For a known serial, an empty model, project or
        // device name keeps the stored one, last_seen is always updated, and first_seen stays as
        // it was; RETURNING gives the row id in both cases. For example, a second entry from the
        // same serial with an empty project name leaves the first project name in place.
        station.prepare(QStringLiteral(
            "INSERT INTO stations (serial, model, project_name, device_name, first_seen, "
            "last_seen) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (serial) DO UPDATE SET "
            "model = CASE WHEN excluded.model <> '' THEN excluded.model ELSE stations.model END, "
            "project_name = CASE WHEN excluded.project_name <> '' THEN excluded.project_name "
            "ELSE stations.project_name END, "
            "device_name = CASE WHEN excluded.device_name <> '' THEN excluded.device_name "
            "ELSE stations.device_name END, "
            "last_seen = excluded.last_seen RETURNING id"));
        // first_seen and last_seen both receive the entry's time; on a conflict only last_seen is
        // used.
        for (const QString& value :
             {entry.station.serial, entry.station.model, entry.station.projectName,
              entry.station.deviceName, time, time})
            station.addBindValue(Text(value));
        const qint64 stationId = ExecReturningId(station);

        QSqlQuery insert(db);
        insert.prepare(QStringLiteral(
            "INSERT INTO entries (station_id, at_utc, operator_name, host, program_version, "
            "operation, result, summary, part_way, snapshot_kind, snapshot) VALUES "
            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"));
        insert.addBindValue(stationId);
        for (const QString& value :
             {time, entry.operatorName, entry.host, entry.programVersion,
              OperationWord(entry.operation), ResultWord(entry.result), entry.summary,
              entry.partWayReport, SnapshotKindWord(entry.snapshotKind)})
            insert.addBindValue(Text(value));
        insert.addBindValue(entry.snapshot);
        const qint64 entryId = ExecReturningId(insert);

        if (!entry.monitors.empty()) {
            QSqlQuery reading(db);
            reading.prepare(QStringLiteral(
                "INSERT INTO monitor_readings (entry_id, user_code, state, working_volts, "
                "standby_volts) VALUES (?, ?, ?, ?, ?)"));
            for (const MonitorReading& row : entry.monitors) {
                reading.addBindValue(entryId);
                reading.addBindValue(row.userCode);
                reading.addBindValue(MonitorStateWord(row.state));
                reading.addBindValue(Volts(row.workVoltage));
                reading.addBindValue(Volts(row.standbyVoltage));
                if (!reading.exec())
                    throw Failure(QString(), reading.lastError().text());
            }
        }
        ExecSql(db, QStringLiteral("COMMIT"));
        return entryId;
    } catch (const Failure&) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

// Reading is allowed in the ReadOnly and Writable states. Only Unavailable throws, and it carries
// the message that says why.
void Archive::RequireReadable() const {
    if (m_state == State::Unavailable)
        throw Failure(QString(), m_message);
}
