#pragma once
// The comparison `kv450ctl history diff` prints: two snapshots of one kind, in the lines of
// `kv450ctl diff` ("PART<TAB>KEY<TAB>VALUE1<TAB>VALUE2") for two records and of
// `kv450ctl cards diff` ("+", "-", "~", "master-add", "master-del" lines) for two card lists.
// The comparison itself is device's (RecordCompare, CardCompare), shared with apply and sync;
// these two functions only print it, the first snapshot in the station's place. Empty when the
// two are the same.

#include <QStringList>

#include "device/CardCompare.h"
#include "device/DeviceRecord.h"

using CardSnapshot = CardHolding;

QStringList RecordSnapshotDifferences(const DeviceRecord& first, const DeviceRecord& second);
QStringList CardSnapshotDifferences(const CardSnapshot& first, const CardSnapshot& second);
