#include "HistoryComparison.h"

#include "Failure.h"

// The hook of the shared comparison: CompareRecords / CompareCards (src/device) and the line
// printing of kv450ctl diff and cards diff go here once they are part of the build.
namespace {

[[noreturn]] void NoComparison() {
    throw Failure(QString(), QStringLiteral("this kv450ctl has no comparison of snapshots yet"));
}

}  // namespace

QStringList RecordSnapshotDifferences(const DeviceRecord&, const DeviceRecord&) {
    NoComparison();
}

QStringList CardSnapshotDifferences(const CardSnapshot&, const CardSnapshot&) {
    NoComparison();
}
