/*
 * Turns archive listings into the History dialog's tables. Stations get one row per serial, with
 * an entry count, the latest time, and project and device names read from a device-file entry.
 * Timeline rows add the operator and any snapshot problem, read from each full entry.
 */
#include "history/HistoryTables.h"

#include <QHash>

#include <algorithm>

std::vector<HistoryStation> HistoryStations(const Archive& archive) {
    std::vector<HistoryStation> stations;
    QHash<QString, std::size_t> index;
    // The newest entry naming the station's project or device, per station.
    QHash<QString, qint64> namedBy;
    for (const ArchiveListing& row : archive.List()) {
        // Listings without a serial are left out of the station list.
        if (row.serial.isEmpty())
            continue;
        auto found = index.find(row.serial);
        if (found == index.end()) {
            found = index.insert(row.serial, stations.size());
            stations.push_back({row.serial, row.model, {}, {}, row.timeUtc, 0});
        }
        HistoryStation& station = stations[*found];
        ++station.entries;
        station.lastSeenUtc = std::max(station.lastSeenUtc, row.timeUtc);
        if (row.snapshotKind == SnapshotKindWord(SnapshotKind::DeviceFile))
            namedBy[row.serial] = row.id;
    }
    for (HistoryStation& station : stations) {
        const qint64 id = namedBy.value(station.serial);
        // A default id of 0 means the station has no device-file entry, so its names stay empty.
        if (id == 0)
            continue;
        if (const std::optional<ArchivedEntry> entry = archive.Entry(id)) {
            station.projectName = entry->entry.station.projectName;
            station.deviceName = entry->entry.station.deviceName;
        }
    }
    // stable_sort keeps stations with equal times in the order they were first met.
    std::stable_sort(stations.begin(), stations.end(),
                     [](const HistoryStation& a, const HistoryStation& b) {
                         return a.lastSeenUtc > b.lastSeenUtc;
                     });
    return stations;
}

std::vector<HistoryEvent> HistoryTimeline(const Archive& archive, const QString& serial) {
    std::vector<HistoryEvent> events;
    for (const ArchiveListing& row : archive.List(serial)) {
        HistoryEvent event{row, {}, {}};
        // When the entry cannot be read, the row keeps an empty operator and no snapshot problem.
        if (const std::optional<ArchivedEntry> entry = archive.Entry(row.id)) {
            event.operatorName = entry->entry.operatorName;
            if (entry->entry.snapshotKind != SnapshotKind::None)
                event.snapshotProblem = SnapshotProblem(entry->entry);
        }
        events.push_back(std::move(event));
    }
    return events;
}
