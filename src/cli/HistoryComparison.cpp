/*
 * Thin wrappers that turn record or card comparisons into the difference lines printed by history
 * diff.
 */
#include "cli/HistoryComparison.h"

#include "cli/CompareSupport.h"
#include "device/RecordCompare.h"

QStringList RecordSnapshotDifferences(const DeviceRecord& first, const DeviceRecord& second) {
    return RecordDifferenceLines(CompareRecords(first, second));
}

QStringList CardSnapshotDifferences(const CardSnapshot& first, const CardSnapshot& second) {
    return CardComparisonLines(CompareCards(first, second));
}
