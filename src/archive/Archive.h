#pragma once
// The station history: every operation on a door station with what the station held, kept in
// an SQLite file (default, ArchiveLocation.h) or a shared PostgreSQL database, through Qt SQL.
//
// Open never throws and never damages what it finds: an archive that cannot be used (a
// damaged file, a server that does not answer within 5 s, a file of something else) is
// Unavailable with a message, and the file is left exactly as it was for the user to rescue.
// An archive written by a newer version of the program is ReadOnly: listing and showing work,
// nothing is recorded. Otherwise it is Writable, migrated to the current layout if it was
// older (ArchiveSchema.h).
//
// An Archive is used on the thread that opened it. Several programs may write into one
// archive at once (SQLite waits for the other writer up to 5 s; PostgreSQL serialises itself):
// every entry is kept.

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "archive/ArchiveLocation.h"
#include "archive/ArchiveSchema.h"
#include "ops/OperationRecorder.h"

class QSqlDatabase;

// One line of the listing.
struct ArchiveListing {
    qint64 id = 0;
    QDateTime timeUtc;
    QString serial;
    QString model;
    QString operation;  // OperationWord
    QString result;     // ResultWord
    QString summary;
    QString snapshotKind;  // SnapshotKindWord
};

// A stored entry, whole.
struct ArchivedEntry {
    qint64 id = 0;
    OperationEntry entry;
};

// One voltage reading of a diagnose entry.
struct VoltagePoint {
    qint64 entryId = 0;
    QDateTime timeUtc;
    int userCode = 0;
    MonitorState state = MonitorState::Error;
    std::optional<double> workVoltage;
    std::optional<double> standbyVoltage;
};

class Archive {
public:
    enum class State { Writable, ReadOnly, Unavailable };

    // Opens (and for a new SQLite file creates, mode 0600, in a folder created 0700) the
    // archive at `location`.
    static std::unique_ptr<Archive> Open(const ArchiveLocation& location);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    State GetState() const { return m_state; }
    // Why it is ReadOnly or Unavailable, for the user (empty when Writable).
    const QString& Message() const { return m_message; }
    const ArchiveLocation& Location() const { return m_location; }
    // The layout version found (0 when Unavailable before it could be read).
    int SchemaVersion() const { return m_schemaVersion; }

    // Keeps the entry in one transaction and returns its id. Throws Failure when the archive is
    // not Writable or the database refuses.
    qint64 Record(const OperationEntry& entry);

    // The entries, oldest first; only those of the station `serial` when it is not empty.
    // Throws Failure (also when Unavailable).
    std::vector<ArchiveListing> List(const QString& serial = {}) const;
    // The entry `id` with its snapshot and readings; nothing when there is none. Throws Failure.
    std::optional<ArchivedEntry> Entry(qint64 id) const;
    // The voltage readings of the diagnose entries of the station `serial`, oldest first and
    // by user code; only `userCode`'s when given. Throws Failure.
    std::vector<VoltagePoint> Voltages(const QString& serial,
                                       std::optional<int> userCode = {}) const;

private:
    Archive(ArchiveLocation location, ArchiveDialect dialect);
    QSqlDatabase Db() const;
    bool Connect();
    void Prepare();
    void RequireReadable() const;

    ArchiveLocation m_location;
    ArchiveDialect m_dialect;
    QString m_connectionName;
    State m_state = State::Unavailable;
    QString m_message;
    int m_schemaVersion = 0;
};

// Why the snapshot of an entry cannot be opened (the device-file or card-file reader refuses
// it, e.g. after an edit by hand), in the reader's words; empty when it can.
QString SnapshotProblem(const OperationEntry& entry);
