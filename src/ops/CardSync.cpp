#include "CardSync.h"

#include <algorithm>

#include "CardOps.h"
#include "LanguageTexts.h"
#include "OpCancelled.h"

namespace {

bool Holds(const QStringList& cardNos, const QString& cardNo) {
    return cardNos.contains(cardNo);
}

bool Holds(const CardList& cards, const QString& cardNo) {
    return std::any_of(cards.begin(), cards.end(),
                       [&cardNo](const CardItem& card) { return card.CardNo() == cardNo; });
}

// The comparison as the sync checks it: the master cards only when they take part.
CardComparison Checked(CardComparison comparison, bool masters) {
    if (!masters) {
        comparison.masterAdd.reset();
        comparison.masterDel.reset();
    }
    return comparison;
}

QString HowFar(int removed, int toRemove, int added, int toAdd) {
    return QStringLiteral(
               " Before the failure %1 of %2 cards were removed and %3 of %4 added or changed; "
               "the frame that failed may or may not have been taken.")
        .arg(removed)
        .arg(toRemove)
        .arg(added)
        .arg(toAdd);
}

}  // namespace

int CardSyncPlan::AddFrames() const {
    return WriteFrameCount(int(add.size()));
}

int CardSyncPlan::RemoveFrames() const {
    return int((remove.size() + kCardsPerDeleteFrame - 1) / kCardsPerDeleteFrame);
}

int CardSyncPlan::CountAfter() const {
    return stationCount - int(remove.size()) + int(comparison.onlyInList.size());
}

QStringList CardSyncPlan::Lines() const {
    QStringList lines;
    lines << QStringLiteral("cards to remove: %1 (0xC3 frames: %2)")
                 .arg(remove.size())
                 .arg(RemoveFrames())
          << QStringLiteral("cards to add: %1, user codes to change: %2 (0xC4 frames: %3)")
                 .arg(comparison.onlyInList.size())
                 .arg(comparison.userCodeChanged.size())
                 .arg(AddFrames())
          << QStringLiteral("user cards on the station: %1 now, %2 afterwards")
                 .arg(stationCount)
                 .arg(CountAfter());
    if (masterAdd)
        lines << QStringLiteral("0xC5 master card (add): %1").arg(*masterAdd);
    if (masterDel)
        lines << QStringLiteral("0xC6 master card (delete): %1").arg(*masterDel);
    for (const CardItem& card : comparison.onlyOnStation)
        lines << QStringLiteral("- %1 user code %2").arg(card.CardNo(), card.UserCode());
    for (const CardItem& card : comparison.onlyInList)
        lines << QStringLiteral("+ %1 user code %2").arg(card.CardNo(), card.UserCode());
    for (const CardUserCodeChange& change : comparison.userCodeChanged) {
        lines << QStringLiteral("~ %1 user code %2 -> %3")
                     .arg(change.cardNo, change.stationUserCode, change.listUserCode);
    }
    return lines;
}

CardSyncPlan PlanCardSync(const CardHolding& station, const CardHolding& list, bool masters) {
    CardSyncPlan plan;
    plan.list = list;
    plan.comparison = CompareCards(station, list);
    plan.stationCount = int(station.cards.size());
    plan.masters = masters;
    plan.add = plan.comparison.onlyInList;
    for (const CardUserCodeChange& change : plan.comparison.userCodeChanged)
        plan.add.emplace_back(change.listUserCode, change.cardNo);
    std::sort(plan.add.begin(), plan.add.end(),
              [](const CardItem& a, const CardItem& b) { return a.CardNo() < b.CardNo(); });
    for (const CardItem& card : plan.comparison.onlyOnStation)
        plan.remove << card.CardNo();
    if (masters && plan.comparison.masterAdd)
        plan.masterAdd = plan.comparison.masterAdd->list;
    if (masters && plan.comparison.masterDel)
        plan.masterDel = plan.comparison.masterDel->list;
    return plan;
}

std::optional<OpFailure> CardSyncRefusal(const CardSyncPlan& plan) {
    if (auto problem = CardListProblem(plan.add))
        return problem;
    for (const std::optional<QString>& master : {plan.masterAdd, plan.masterDel}) {
        if (!master)
            continue;
        if (const QString key = CheckCardNoSyntax(*master); !key.isEmpty())
            return OpFailure(key, QStringLiteral(" (%1)").arg(*master));
    }
    if (plan.CountAfter() > kStationCardCapacity) {
        return OpFailure(QStringLiteral("APP_MaxCardError"),
                         QStringLiteral(" The station holds %1 cards; the sync would leave %2. "
                                        "Nothing was written.")
                             .arg(plan.stationCount)
                             .arg(plan.CountAfter()));
    }
    return std::nullopt;
}

CardHolding ReadStationCards(const CommandRunner& run, OpProgress& progress) {
    std::optional<DeviceCards> read = ReadDeviceCardList(run, progress);
    if (!read)
        throw OpFailure(QStringLiteral("APP_NotSupportAccess"));
    return {std::move(read->cards), read->mCardAdd, read->mCardDel};
}

CardSyncResult ExecuteCardSync(const CommandRunner& run, const CardSyncPlan& plan,
                               OpProgress& progress) {
    if (auto refusal = CardSyncRefusal(plan))
        throw *refusal;
    CardSyncResult result;
    if (plan.WritesNothing()) {
        result.remaining = Checked(plan.comparison, plan.masters);
        return result;
    }
    const int toRemove = int(plan.remove.size());
    const int toAdd = int(plan.add.size());
    progress.SetMaximum(plan.RemoveFrames() + plan.AddFrames() + 1);
    progress.Progress(0);
    progress.Step(Lang("APP_Downloading"));
    try {
        for (int at = 0; at < toRemove; at += kCardsPerDeleteFrame) {
            StopIfCancelled(progress, "APP_CardWriteCancelled", result.removed + result.added,
                            toRemove + toAdd);
            const QStringList frame = plan.remove.mid(at, kCardsPerDeleteFrame);
            DeleteCardFrame(run, frame);
            result.removed += int(frame.size());
            progress.Progress(-1);
        }
        if (!plan.add.empty())
            result.added = WriteCardsToDevice(run, plan.add, progress);
        if (plan.masterAdd) {
            WriteAddMasterCard(run, *plan.masterAdd);
            ++result.mastersWritten;
        }
        if (plan.masterDel) {
            WriteDeleteMasterCard(run, *plan.masterDel);
            ++result.mastersWritten;
        }
    } catch (const CardBatchFailure& failure) {
        throw OpFailure(failure.LanguageKey(), failure.Detail() + HowFar(result.removed, toRemove,
                                                                         failure.cardsDone, toAdd));
    } catch (const OpFailure& failure) {
        throw OpFailure(failure.LanguageKey(),
                        failure.Detail() + HowFar(result.removed, toRemove, result.added, toAdd));
    }
    progress.Done();

    // The read-back: the whole list again, compared with the list wanted.
    const CardHolding after = ReadStationCards(run, progress);
    result.remaining = Checked(CompareCards(after, plan.list), plan.masters);
    return result;
}

QStringList CardSyncFailureLines(const CardSyncPlan& plan, const CardSyncResult& result) {
    const CardComparison& left = result.remaining;
    QStringList lines;
    for (const CardItem& card : left.onlyInList) {
        lines << (Holds(plan.add, card.CardNo())
                      ? QStringLiteral("card %1: not on the station after adding it")
                      : QStringLiteral("card %1: not on the station"))
                     .arg(card.CardNo());
    }
    for (const CardItem& card : left.onlyOnStation) {
        lines << (Holds(plan.remove, card.CardNo())
                      ? QStringLiteral("card %1: still on the station after removing it")
                      : QStringLiteral("card %1: on the station, not in the list"))
                     .arg(card.CardNo());
    }
    for (const CardUserCodeChange& change : left.userCodeChanged) {
        lines << QStringLiteral("card %1: the station holds user code %2 after writing %3")
                     .arg(change.cardNo, change.stationUserCode, change.listUserCode);
    }
    const auto master = [&lines](const char* which, const std::optional<MasterCardChange>& c) {
        if (c) {
            lines << QStringLiteral("master card (%1): the station holds %2 after writing %3")
                         .arg(QLatin1String(which), c->station, c->list);
        }
    };
    master("add", left.masterAdd);
    master("delete", left.masterDel);
    return lines;
}
