#pragma once
// The comparison of two snapshots of the history as rows of a table (the window's History
// dialog): part, key, the first snapshot's value and the second's. The comparison itself is
// device's (RecordCompare, CardCompare), shared with apply, sync and kv450ctl history diff;
// the first snapshot stands in the station's place.
//
//   device files   part "param", "project", "device", "panel", "map", "name"
//                  (RecordPartWord), key and both values as RecordCompare gives them
//   card files     part "+" (only in the second: its user code), "-" (only in the first),
//                  "~" (user code changed), "master-add", "master-del"; key the card number

#include <QString>

#include <vector>

#include "ops/OperationRecorder.h"

struct SnapshotDifference {
    QString part;
    QString key;
    QString first;
    QString second;
    bool operator==(const SnapshotDifference&) const = default;
};

// Whether two entries' snapshots can be compared: both hold one of the same kind that its
// reader accepts. The reason for a person when not (English, as SnapshotProblem).
QString ComparisonProblem(const OperationEntry& first, const OperationEntry& second);

// The differences, in the comparison's order; empty when the two hold the same. Throws
// Failure when ComparisonProblem names a problem.
std::vector<SnapshotDifference> CompareSnapshots(const OperationEntry& first,
                                                 const OperationEntry& second);
