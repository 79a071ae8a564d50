#include "ops/OperationEntries.h"

#include <pwd.h>
#include <unistd.h>

#include <QSysInfo>

#include "device/CardFile.h"
#include "device/DeviceFile.h"
#include "ops/OpCancelled.h"

namespace {

QString ExportTime(const QDateTime& timeUtc) {
    return timeUtc.toString(Qt::ISODateWithMs);
}

}  // namespace

QString LoginName() {
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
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
    if (!error)
        return entry;
    try {
        std::rethrow_exception(error);
    } catch (const OpCancelled& cancelled) {
        entry.result = OperationResult::PartlyDone;
        entry.summary = cancelled.EnglishText();
        entry.partWayReport = cancelled.EnglishText();
    } catch (const Failure& failure) {
        entry.result = somethingDone ? OperationResult::PartlyDone : OperationResult::Failed;
        entry.summary = failure.EnglishText();
        entry.partWayReport = somethingDone ? failure.EnglishDetail().trimmed() : QString();
    } catch (const std::exception& other) {
        entry.result = OperationResult::Failed;
        entry.summary = QString::fromUtf8(other.what());
    } catch (...) {
        entry.result = OperationResult::Failed;
        entry.summary = QStringLiteral("an unexpected failure ended the operation");
    }
    return entry;
}

OperationEntry EntryOfRun(const RecordedRun& run, const std::exception_ptr& error) {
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
