/*
 * Checks that two stored entries hold openable snapshots of one kind, then reads both and hands
 * them to the device comparison. CompareSnapshots runs ComparisonProblem first, so the readers
 * only meet snapshots that SnapshotProblem has already opened once. Rows turns either kind of
 * result into the same four-column rows.
 */
#include "archive/SnapshotComparison.h"

#include "device/CardFile.h"
#include "device/DeviceFile.h"
#include "device/DeviceRecord.h"
#include "lang/Failure.h"

namespace {

QString EntryName(const ArchivedEntry& stored) {
    return QStringLiteral("entry %1").arg(stored.id);
}

// LoadCardFileBytes returns the cards and fills the two master-card texts through its reference
// arguments.
CardHolding CardsOf(const ArchivedEntry& stored) {
    CardHolding holding;
    holding.cards = LoadCardFileBytes(stored.entry.snapshot, holding.masterAdd, holding.masterDel);
    return holding;
}

// Each entry's name goes to the reader, so a reader's message names the entry, e.g. "entry 12".
RecordDifferences CompareRecordsOf(const ArchivedEntry& first, const ArchivedEntry& second) {
    DeviceRecord one;
    DeviceRecord two;
    LoadDeviceFileBytes(one, first.entry.snapshot, EntryName(first));
    LoadDeviceFileBytes(two, second.entry.snapshot, EntryName(second));
    return CompareRecords(one, two);
}

}  // namespace

// Card differences are computed here from the card comparison; device-file differences are already
// held in records.
std::vector<SnapshotDifference> SnapshotComparison::Rows() const {
    std::vector<SnapshotDifference> rows;
    if (kind == SnapshotKind::CardFile) {
        for (const CardDifference& d : CardDifferences(cards))
            rows.push_back({CardDifferenceWord(d.kind), d.cardNo, d.station, d.list});
        return rows;
    }
    for (const RecordDifference& d : records)
        rows.push_back({RecordPartWord(d.part), d.key, d.stationValue, d.workspaceValue});
    return rows;
}

QString SnapshotRefusal(const ArchivedEntry& stored) {
    if (stored.entry.snapshotKind == SnapshotKind::None)
        return QStringLiteral("entry %1 (%2) holds no snapshot")
            .arg(stored.id)
            .arg(OperationWord(stored.entry.operation));
    if (const QString problem = SnapshotProblem(stored.entry); !problem.isEmpty())
        return QStringLiteral("the snapshot of entry %1 cannot be opened: %2")
            .arg(stored.id)
            .arg(problem);
    return {};
}

QString ComparisonProblem(const ArchivedEntry& first, const ArchivedEntry& second) {
    // The first entry's refusal is reported before the second's. The kinds are compared only once
    // both snapshots open.
    for (const ArchivedEntry* stored : {&first, &second}) {
        if (const QString refusal = SnapshotRefusal(*stored); !refusal.isEmpty())
            return refusal;
    }
    if (first.entry.snapshotKind != second.entry.snapshotKind)
        return QStringLiteral("entry %1 holds a %2, entry %3 a %4: only two of a kind compare")
            .arg(first.id)
            .arg(SnapshotKindWord(first.entry.snapshotKind))
            .arg(second.id)
            .arg(SnapshotKindWord(second.entry.snapshotKind));
    return {};
}

SnapshotComparison CompareSnapshots(const ArchivedEntry& first, const ArchivedEntry& second) {
    if (const QString problem = ComparisonProblem(first, second); !problem.isEmpty())
        throw Failure(QString(), problem);
    SnapshotComparison comparison;
    // The kind is taken from the first entry; after the check it equals the second entry's kind.
    comparison.kind = first.entry.snapshotKind;
    if (comparison.kind == SnapshotKind::CardFile)
        comparison.cards = CompareCards(CardsOf(first), CardsOf(second));
    else
        comparison.records = CompareRecordsOf(first, second);
    return comparison;
}
