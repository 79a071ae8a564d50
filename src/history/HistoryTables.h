#pragma once
// What the History dialog lists, read from the archive: the stations it knows and one
// station's timeline. Plain values, so the dialog only shows them.

#include <QDateTime>
#include <QString>

#include <vector>

#include "archive/Archive.h"

// A station the archive knows: the names of its latest entry that named them.
struct HistoryStation {
    QString serial;
    QString model;
    QString projectName;
    QString deviceName;
    QDateTime lastSeenUtc;
    int entries = 0;
};

// One entry of a station's timeline, with why its snapshot cannot be opened (empty: it can,
// or it has none).
struct HistoryEvent {
    ArchiveListing listing;
    QString operatorName;
    QString snapshotProblem;
};

// The stations of the archive, the one seen last first. Entries without a serial number (a
// station that never answered) are left out. Throws Failure.
std::vector<HistoryStation> HistoryStations(const Archive& archive);

// The entries of the station `serial`, oldest first. Throws Failure.
std::vector<HistoryEvent> HistoryTimeline(const Archive& archive, const QString& serial);
