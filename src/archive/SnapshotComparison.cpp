#include "archive/SnapshotComparison.h"

#include "archive/Archive.h"
#include "device/CardCompare.h"
#include "device/CardFile.h"
#include "device/DeviceFile.h"
#include "device/DeviceRecord.h"
#include "device/RecordCompare.h"
#include "lang/Failure.h"

namespace {

CardHolding CardsOf(const OperationEntry& entry) {
    CardHolding holding;
    holding.cards = LoadCardFileBytes(entry.snapshot, holding.masterAdd, holding.masterDel);
    return holding;
}

std::vector<SnapshotDifference> CardRows(const CardComparison& c) {
    std::vector<SnapshotDifference> rows;
    for (const CardItem& card : c.onlyInList)
        rows.push_back({QStringLiteral("+"), card.CardNo(), QString(), card.UserCode()});
    for (const CardItem& card : c.onlyOnStation)
        rows.push_back({QStringLiteral("-"), card.CardNo(), card.UserCode(), QString()});
    for (const CardUserCodeChange& change : c.userCodeChanged)
        rows.push_back(
            {QStringLiteral("~"), change.cardNo, change.stationUserCode, change.listUserCode});
    if (c.masterAdd)
        rows.push_back({QStringLiteral("master-add"), {}, c.masterAdd->station, c.masterAdd->list});
    if (c.masterDel)
        rows.push_back({QStringLiteral("master-del"), {}, c.masterDel->station, c.masterDel->list});
    return rows;
}

}  // namespace

QString ComparisonProblem(const OperationEntry& first, const OperationEntry& second) {
    if (first.snapshotKind == SnapshotKind::None || second.snapshotKind == SnapshotKind::None)
        return QStringLiteral("an entry holds no snapshot");
    if (first.snapshotKind != second.snapshotKind)
        return QStringLiteral("a %1 cannot be compared with a %2")
            .arg(SnapshotKindWord(first.snapshotKind), SnapshotKindWord(second.snapshotKind));
    for (const OperationEntry* entry : {&first, &second}) {
        if (const QString problem = SnapshotProblem(*entry); !problem.isEmpty())
            return problem;
    }
    return {};
}

std::vector<SnapshotDifference> CompareSnapshots(const OperationEntry& first,
                                                 const OperationEntry& second) {
    if (const QString problem = ComparisonProblem(first, second); !problem.isEmpty())
        throw Failure(QString(), problem);
    if (first.snapshotKind == SnapshotKind::CardFile)
        return CardRows(CompareCards(CardsOf(first), CardsOf(second)));
    DeviceRecord one;
    DeviceRecord two;
    LoadDeviceFileBytes(one, first.snapshot, QStringLiteral("first"));
    LoadDeviceFileBytes(two, second.snapshot, QStringLiteral("second"));
    std::vector<SnapshotDifference> rows;
    for (const RecordDifference& d : CompareRecords(one, two))
        rows.push_back({RecordPartWord(d.part), d.key, d.stationValue, d.workspaceValue});
    return rows;
}
