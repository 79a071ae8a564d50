// The archive's reading side: the listing, one entry whole, the voltage series, and the check
// of a snapshot against the file readers.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "archive/Archive.h"
#include "device/CardFile.h"
#include "device/DeviceFile.h"
#include "device/DeviceRecord.h"
#include "lang/Failure.h"

namespace {

// Times are stored as ISO text with milliseconds and then marked UTC, so the stored digits are
// read as UTC whatever the local zone is; text that does not parse gives an invalid QDateTime, not
// an error.
QDateTime ParseTime(const QVariant& value) {
    QDateTime time = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    time.setTimeSpec(Qt::UTC);
    return time;
}

// A NULL column means no reading; it is not the same as 0 volts.
std::optional<double> OptionalVolts(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    return value.toDouble();
}

// Every query here reports a failed exec the same way: as a Failure carrying the driver's own
// message.
void Exec(QSqlQuery& query) {
    if (!query.exec())
        throw Failure(QString(), query.lastError().text());
}

// Throws when a stored word is one this program's parsers do not know, naming the entry id, the
// field and the word, e.g. entry 7, operation "x".
template <typename T>
T Known(const std::optional<T>& value, const QString& what, const QString& word, qint64 id) {
    if (!value)
        throw Failure(QString(), QStringLiteral("entry %1: the %2 \"%3\" is unknown to this "
                                                "version of the program")
                                     .arg(id)
                                     .arg(what, word));
    return *value;
}

}  // namespace

// The WHERE clause is added and its value bound only for a non-empty serial, so an empty serial
// lists every station. Entries with the same time keep id order.
std::vector<ArchiveListing> Archive::List(const QString& serial) const {
    RequireReadable();
    QSqlQuery query(Db());
    // The rows are read once, in order, so the driver need not keep those already read.
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT e.id, e.at_utc, s.serial, s.model, e.operation, e.result, "
                                 "e.summary, e.snapshot_kind FROM entries e JOIN stations s ON "
                                 "s.id = e.station_id %1 ORDER BY e.at_utc, e.id")
                      .arg(serial.isEmpty() ? QString() : QStringLiteral("WHERE s.serial = ?")));
    if (!serial.isEmpty())
        query.addBindValue(serial);
    Exec(query);
    std::vector<ArchiveListing> rows;
    while (query.next()) {
        // The brace list fills ArchiveListing by position, so the SELECT's column order must
        // follow the struct's member order.
        rows.push_back({query.value(0).toLongLong(), ParseTime(query.value(1)),
                        query.value(2).toString(), query.value(3).toString(),
                        query.value(4).toString(), query.value(5).toString(),
                        query.value(6).toString(), query.value(7).toString()});
    }
    return rows;
}

std::optional<ArchivedEntry> Archive::Entry(qint64 id) const {
    RequireReadable();
    QSqlQuery query(Db());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT e.at_utc, e.operator_name, e.host, e.program_version, e.operation, e.result, "
        "e.summary, e.part_way, e.snapshot_kind, e.snapshot, s.serial, s.model, "
        "s.project_name, s.device_name FROM entries e JOIN stations s ON s.id = e.station_id "
        "WHERE e.id = ?"));
    query.addBindValue(id);
    Exec(query);
    // An id with no row gives nothing, not a Failure.
    if (!query.next())
        return std::nullopt;
    ArchivedEntry stored;
    stored.id = id;
    OperationEntry& entry = stored.entry;
    entry.timeUtc = ParseTime(query.value(0));
    entry.operatorName = query.value(1).toString();
    entry.host = query.value(2).toString();
    entry.programVersion = query.value(3).toString();
    // Operation, result and snapshot kind must be known words or reading the entry fails; monitor
    // states below fall back to Error instead.
    entry.operation = Known(ParseOperationWord(query.value(4).toString()),
                            QStringLiteral("operation"), query.value(4).toString(), id);
    entry.result = Known(ParseResultWord(query.value(5).toString()), QStringLiteral("result"),
                         query.value(5).toString(), id);
    entry.summary = query.value(6).toString();
    entry.partWayReport = query.value(7).toString();
    entry.snapshotKind = Known(ParseSnapshotKindWord(query.value(8).toString()),
                               QStringLiteral("snapshot kind"), query.value(8).toString(), id);
    entry.snapshot = query.value(9).toByteArray();
    // Filled by position: serial, model, project name, device name.
    entry.station = {query.value(10).toString(), query.value(11).toString(),
                     query.value(12).toString(), query.value(13).toString()};

    // The readings come from a second query, sorted by user code; an entry with none keeps an
    // empty monitors list.
    QSqlQuery readings(Db());
    readings.setForwardOnly(true);
    readings.prepare(QStringLiteral(
        "SELECT user_code, state, working_volts, standby_volts FROM monitor_readings "
        "WHERE entry_id = ? ORDER BY user_code"));
    readings.addBindValue(id);
    Exec(readings);
    while (readings.next()) {
        const QString state = readings.value(1).toString();
        entry.monitors.push_back(
            {readings.value(0).toInt(), ParseMonitorStateWord(state).value_or(MonitorState::Error),
             OptionalVolts(readings.value(2)), OptionalVolts(readings.value(3))});
    }
    return stored;
}

std::vector<VoltagePoint> Archive::Voltages(const QString& serial,
                                            std::optional<int> userCode) const {
    RequireReadable();
    QSqlQuery query(Db());
    query.setForwardOnly(true);
    // The user-code condition is appended last, so its bind value, added third, meets the third
    // placeholder.
    query.prepare(
        QStringLiteral("SELECT e.id, e.at_utc, m.user_code, m.state, m.working_volts, "
                       "m.standby_volts FROM monitor_readings m JOIN entries e ON "
                       "e.id = m.entry_id JOIN stations s ON s.id = e.station_id WHERE "
                       "s.serial = ? AND e.operation = ? %1 ORDER BY e.at_utc, e.id, m.user_code")
            .arg(userCode ? QStringLiteral("AND m.user_code = ?") : QString()));
    query.addBindValue(serial);
    // Only diagnose entries are matched, through the operation's stored word.
    query.addBindValue(OperationWord(OperationKind::Diagnose));
    if (userCode)
        query.addBindValue(*userCode);
    Exec(query);
    std::vector<VoltagePoint> points;
    while (query.next()) {
        points.push_back(
            {query.value(0).toLongLong(), ParseTime(query.value(1)), query.value(2).toInt(),
             ParseMonitorStateWord(query.value(3).toString()).value_or(MonitorState::Error),
             OptionalVolts(query.value(4)), OptionalVolts(query.value(5))});
    }
    return points;
}

// Loads the snapshot with the reader for its kind and throws the result away; a Failure or
// std::exception from the reader becomes the returned text.
QString SnapshotProblem(const OperationEntry& entry) {
    const QString name = QStringLiteral("the snapshot");
    try {
        switch (entry.snapshotKind) {
            case SnapshotKind::None:
                return QStringLiteral("the entry holds no snapshot");
            case SnapshotKind::DeviceFile: {
                DeviceRecord device;
                LoadDeviceFileBytes(device, entry.snapshot, name);
                return {};
            }
            case SnapshotKind::CardFile: {
                QString masterAdd;
                QString masterDel;
                LoadCardFileBytes(entry.snapshot, masterAdd, masterDel);
                return {};
            }
        }
    } catch (const Failure& failure) {
        return failure.Text();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    // Reached only for a snapshotKind outside the switch's cases.
    return {};
}
