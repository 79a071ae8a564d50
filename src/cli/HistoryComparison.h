#pragma once
// The comparison `kv450ctl history diff` prints: two snapshots of one kind, in the lines of
// `kv450ctl diff` ("PART<TAB>KEY<TAB>VALUE1<TAB>VALUE2") for two records and of
// `kv450ctl cards diff` ("+", "-", "~", "master-add", "master-del" lines) for two card lists.
// The comparison itself is device's (RecordCompare, CardCompare), shared with apply and sync;
// these two functions only print it. Empty when the two are the same.

#include <QStringList>

#include "DeviceRecord.h"

struct CardSnapshot {
    CardList cards;
    QString masterAdd;
    QString masterDel;
};

// Both throw Failure when this build has no comparison.
QStringList RecordSnapshotDifferences(const DeviceRecord& first, const DeviceRecord& second);
QStringList CardSnapshotDifferences(const CardSnapshot& first, const CardSnapshot& second);
