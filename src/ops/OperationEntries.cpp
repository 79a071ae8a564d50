/*
 * Builds history entries from how an operation ended and attaches what it left behind: a device or
 * card file's bytes, monitor readings or a check summary. EntryOfRun is the usual path: it asks
 * the run whether part was done, EntryFromOutcome stamps time, user, host and version and maps the
 * outcome onto result and summary, then the run describes itself.
 */
#include "ops/OperationEntries.h"

#include <pwd.h>
#include <unistd.h>

#include <QSysInfo>

#include "device/CardFile.h"
#include "device/DeviceFile.h"
#include "ops/Outcome.h"

namespace {

// ISO 8601 with milliseconds; it becomes the device file's export time, so the snapshot carries
// the entry's own time stamp.
QString ExportTime(const QDateTime& timeUtc) {
    return timeUtc.toString(Qt::ISODateWithMs);
}

}  // namespace

QString LoginName() {
    // sysconf gives -1 when the system sets no bound; a buffer of 16384 bytes is then used
    // instead.
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // Looks up the effective user; when that fails or finds no entry, the USER environment
    // variable is the answer, empty if unset.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

OperationEntry EntryFromOutcome(OperationKind kind, const std::exception_ptr& error,
                                const QString& summary, bool somethingDone) {
    OperationEntry entry;
    entry.operation = kind;
    entry.timeUtc = QDateTime::currentDateTimeUtc();
    entry.operatorName = LoginName();
    entry.host = QSysInfo::machineHostName();
    entry.programVersion = QStringLiteral(KV450_VERSION);
    entry.summary = summary;
    // Succeeded keeps the caller's summary and the Succeeded default; every other outcome replaces
    // the summary with the English message.
    const Outcome outcome = OutcomeOf(error, somethingDone);
    switch (outcome.kind) {
        case OutcomeKind::Succeeded:
            break;
        case OutcomeKind::Cancelled:
            entry.result = OperationResult::PartlyDone;
            entry.summary = outcome.message.english;
            entry.partWayReport = outcome.message.english;
            break;
        case OutcomeKind::Failed:
            entry.result = OperationResult::Failed;
            entry.summary = outcome.message.english;
            break;
        case OutcomeKind::PartWay:
            entry.result = OperationResult::PartlyDone;
            entry.summary = outcome.message.english;
            // The detail alone, without surrounding whitespace, says what was done before the
            // failure.
            entry.partWayReport = outcome.detail.english.trimmed();
            break;
    }
    return entry;
}

OperationEntry EntryOfRun(const RecordedRun& run, const std::exception_ptr& error) {
    // Asks somethingDone only after a failure and only when the run supplies it, so a success
    // never counts as part-way.
    const bool done = error && run.somethingDone && run.somethingDone();
    OperationEntry entry = EntryFromOutcome(run.kind, error, {}, done);
    if (run.describe)
        run.describe(entry);
    return entry;
}

StationIdentity IdentityOf(const DeviceRecord& device) {
    return {device.Serial(), device.Model(), device.ProjectName(), device.DeviceName()};
}

void AttachDeviceSnapshot(OperationEntry& entry, const DeviceRecord& device) {
    const StationIdentity identity = IdentityOf(device);
    // An empty serial means the record never learned its station, so the entry keeps whatever
    // station it already had.
    if (!identity.serial.isEmpty())
        entry.station = identity;
    DeviceFileInfo info;
    info.pcName = entry.host;
    info.exportTime = ExportTime(entry.timeUtc);
    entry.snapshotKind = SnapshotKind::DeviceFile;
    entry.snapshot = DeviceFileBytes(device, info);
}

void AttachCardSnapshot(OperationEntry& entry, const CardList& cards, const QString& masterAdd,
                        const QString& masterDel) {
    entry.snapshotKind = SnapshotKind::CardFile;
    entry.snapshot = CardFileBytes(cards, masterAdd, masterDel);
}

void AttachMonitorRows(OperationEntry& entry, const std::vector<MonitorCheckRow>& rows) {
    entry.monitors.clear();
    entry.monitors.reserve(rows.size());
    for (const MonitorCheckRow& row : rows)
        entry.monitors.push_back({row.userCode, row.online, MeasuredVolts(row.workVoltage),
                                  MeasuredVolts(row.standbyVoltage)});
}

QString MonitorCheckSummary(int from, int to, const std::vector<MonitorCheckRow>& rows) {
    // One counter per state, indexed by the state's integer value.
    int counts[3] = {0, 0, 0};
    for (const MonitorCheckRow& row : rows)
        ++counts[int(row.online)];
    return QStringLiteral("user codes %1-%2: %3 online, %4 offline, %5 error")
        .arg(from)
        .arg(to)
        .arg(counts[int(MonitorState::Online)])
        .arg(counts[int(MonitorState::Offline)])
        .arg(counts[int(MonitorState::Error)]);
}
