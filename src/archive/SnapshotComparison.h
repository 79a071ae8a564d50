#pragma once
// Opening and comparing the snapshots of the history: the one comparison of two stored entries,
// for the window's History dialog (a table of rows) and kv450ctl history diff (the lines of
// kv450ctl diff and cards diff). The comparison itself is device's (RecordCompare, CardCompare),
// shared with apply and sync; the first snapshot stands in the station's place.
//
//   device files   part "param", "project", "device", "panel", "map", "name"
//                  (RecordPartWord), key and both values as RecordCompare gives them
//   card files     part "+" (only in the second: its user code), "-" (only in the first),
//                  "~" (user code changed), "master-add", "master-del" (CardDifferences); key
//                  the card number

#include <QString>

#include <vector>

#include "archive/Archive.h"
#include "device/CardCompare.h"
#include "device/RecordCompare.h"

// One row of the differences: part, key, the first snapshot's value and the second's.
struct SnapshotDifference {
    QString part;
    QString key;
    QString first;
    QString second;
    bool operator==(const SnapshotDifference&) const = default;
};

// Two snapshots of one kind, read and compared.
struct SnapshotComparison {
    SnapshotKind kind = SnapshotKind::None;
    RecordDifferences records;  // two device files
    CardComparison cards;       // two card files

    bool Same() const { return kind == SnapshotKind::CardFile ? cards.Same() : records.empty(); }
    // The differences as rows, in the comparison's order; empty when the two hold the same.
    std::vector<SnapshotDifference> Rows() const;
};

// Why the snapshot of a stored entry cannot be opened, naming the entry ("entry 12 (status)
// holds no snapshot", "the snapshot of entry 12 cannot be opened: " and the reader's reason);
// empty when it can. English, as SnapshotProblem.
QString SnapshotRefusal(const ArchivedEntry& stored);

// Why two entries cannot be compared: SnapshotRefusal of the first, then of the second, then
// "entry 12 holds a device-file, entry 14 a card-file: only two of a kind compare"; empty when
// they can.
QString ComparisonProblem(const ArchivedEntry& first, const ArchivedEntry& second);

// The two snapshots compared. Throws Failure when ComparisonProblem names a problem.
SnapshotComparison CompareSnapshots(const ArchivedEntry& first, const ArchivedEntry& second);
