#pragma once
// The archive's tables, versioned. The schema_version table holds the version of the layout;
// an archive of an earlier version is migrated, step by step in one transaction, when a tool
// that writes opens it. Version 1: stations and entries. Version 2: the part-way report of an
// entry, the monitor readings of the checks, and the indexes of the timeline.
//
// The few places where SQLite and PostgreSQL differ are the dialect's (ArchiveDialect).

#include <QSqlDatabase>
#include <QString>

#include "archive/ArchiveLocation.h"

// The layout this program writes.
inline constexpr int kArchiveSchemaVersion = 2;

enum class ArchiveDialect { Sqlite, Postgres };

// The SQL that differs between the two.
QString KeyColumnSql(ArchiveDialect dialect);  // an auto-numbered 64-bit primary key
QString BlobTypeSql(ArchiveDialect dialect);
QString RealTypeSql(ArchiveDialect dialect);
// Starts a transaction that writes: SQLite takes its write lock at once (so that two writers
// wait for each other instead of failing on the upgrade of a read lock).
QString BeginWriteSql(ArchiveDialect dialect);

// Adds the Qt SQL connection `connectionName` to the database of `location` (not opened yet):
// the driver (QSQLITE, QPSQL), the file or the server, user and database, SQLite's wait for
// another writer (5 s) and the server's connect time-out (5 s); never a password (libpq reads
// PGPASSWORD and ~/.pgpass). The Archive's own connection, and the tools' that go past it.
QSqlDatabase AddArchiveConnection(const ArchiveLocation& location, const QString& connectionName);
ArchiveDialect DialectOf(const ArchiveLocation& location);

// The version of the database's layout: 0 when it holds no tables. Throws Failure when it holds
// tables but no version (it is no archive) or cannot be read.
int ReadSchemaVersion(QSqlDatabase& db);

// Creates the layout of version 1 (an empty database; the first step of every new archive,
// and the earlier layout the migration tests start from). Throws Failure.
void CreateSchemaVersion1(QSqlDatabase& db, ArchiveDialect dialect);

// Brings the layout from `fromVersion` (1 or later) to kArchiveSchemaVersion, inside the
// caller's transaction. Throws Failure.
void MigrateSchema(QSqlDatabase& db, ArchiveDialect dialect, int fromVersion);

// Runs one statement; throws Failure with the database's message.
void ExecSql(QSqlDatabase& db, const QString& sql);
