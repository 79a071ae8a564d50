/*
 * Plans and runs a sync of the station's cards to a wanted list. PlanCardSync compares the two
 * holdings and derives the cards to delete, the cards to write (new ones plus those whose user
 * code differs) and the master cards to set. ExecuteCardSync refuses a plan that CardSyncRefusal
 * rejects, then deletes in 0xC3 frames, writes, sets the master cards, and reads the whole station
 * back to compare it with the list again. CardSyncFailureLines turns what that read-back still
 * finds different into lines, separating changes the plan attempted from differences it did not
 * cover.
 */
#include "ops/CardSync.h"

#include <algorithm>

#include "lang/LanguageTexts.h"
#include "ops/CardOps.h"
#include "ops/OpCancelled.h"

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

FailureDetail HowFar(int removed, int toRemove, int added, int toAdd) {
    return FailureDetail::Of([=](LangSource texts) {
        QString text = texts("APP_CardSyncHowFar");
        // The numbers fill the text's placeholders in this order: removed, to remove, added, to
        // add.
        for (const int number : {removed, toRemove, added, toAdd})
            text = FormatLangNumber(text, number);
        return QLatin1Char(' ') + text;
    });
}

}  // namespace

int CardSyncPlan::AddFrames() const {
    return WriteFrameCount(int(add.size()));
}

int CardSyncPlan::RemoveFrames() const {
    // This is ceiling division by 21: 22 cards give 2 frames.
    return int((remove.size() + kCardsPerDeleteFrame - 1) / kCardsPerDeleteFrame);
}

// Cards whose user code changes are rewritten, not added, so only onlyInList raises the count.
// Example: 100 cards on the station, 5 removed and 8 new give 103.
int CardSyncPlan::CountAfter() const {
    return stationCount - int(remove.size()) + int(comparison.onlyInList.size());
}

QStringList CardSyncPlan::Lines(LangSource texts) const {
    const auto counts = [texts](const char* key, std::initializer_list<qint64> numbers) {
        QString text = texts(key);
        for (const qint64 number : numbers)
            text = FormatLangNumber(text, number);
        return text;
    };
    QStringList lines;
    lines << counts("APP_CardPlanRemove", {qint64(remove.size()), RemoveFrames()})
          << counts("APP_CardPlanAdd", {qint64(comparison.onlyInList.size()),
                                        qint64(comparison.userCodeChanged.size()), AddFrames()})
          << counts("APP_CardPlanCount", {stationCount, CountAfter()});
    if (masterAdd)
        lines << FormatLangText(texts("APP_CardPlanMasterAdd"), *masterAdd);
    if (masterDel)
        lines << FormatLangText(texts("APP_CardPlanMasterDelete"), *masterDel);
    for (const CardItem& card : comparison.onlyOnStation)
        lines << FormatLangTexts(texts("APP_CardPlanCardRemove"), {card.CardNo(), card.UserCode()});
    for (const CardItem& card : comparison.onlyInList)
        lines << FormatLangTexts(texts("APP_CardPlanCardAdd"), {card.CardNo(), card.UserCode()});
    for (const CardUserCodeChange& change : comparison.userCodeChanged) {
        lines << FormatLangTexts(texts("APP_CardPlanCardChange"),
                                 {change.cardNo, change.stationUserCode, change.listUserCode});
    }
    return lines;
}

CardSyncPlan PlanCardSync(const CardHolding& station, const CardHolding& list, bool masters) {
    CardSyncPlan plan;
    // A copy of the wanted list is kept for the read-back comparison after execution.
    plan.list = list;
    plan.comparison = CompareCards(station, list);
    plan.stationCount = int(station.cards.size());
    plan.masters = masters;
    plan.add = plan.comparison.onlyInList;
    // A card whose user code differs is written again with the list's code rather than deleted
    // first.
    for (const CardUserCodeChange& change : plan.comparison.userCodeChanged)
        plan.add.emplace_back(change.listUserCode, change.cardNo);
    // Sorting by card number makes the write frames go out in number order, whatever order
    // CompareCards produced.
    std::sort(plan.add.begin(), plan.add.end(),
              [](const CardItem& a, const CardItem& b) { return a.CardNo() < b.CardNo(); });
    for (const CardItem& card : plan.comparison.onlyOnStation)
        plan.remove << card.CardNo();
    // Each master is set only when masters take part and the comparison has an entry for it; the
    // plan then carries the list's value.
    if (masters && plan.comparison.masterAdd)
        plan.masterAdd = plan.comparison.masterAdd->list;
    if (masters && plan.comparison.masterDel)
        plan.masterDel = plan.comparison.masterDel->list;
    return plan;
}

std::optional<OpFailure> CardSyncRefusal(const CardSyncPlan& plan) {
    // This is the same check as a restore applies, but only to the cards to write, so its card
    // limit does not cover the station's total.
    if (auto problem = CardListProblem(plan.add))
        return problem;
    for (const std::optional<QString>& master : {plan.masterAdd, plan.masterDel}) {
        if (!master)
            continue;
        if (const QString key = CheckCardNoSyntax(*master); !key.isEmpty())
            return OpFailure(key, QStringLiteral(" (%1)").arg(*master));
    }
    // The station's total after the sync is limited here, separately from the limit on the cards
    // written.
    if (plan.CountAfter() > kStationCardCapacity) {
        const int now = plan.stationCount;
        const int after = plan.CountAfter();
        return OpFailure(
            QStringLiteral("APP_MaxCardError"), FailureDetail::Of([now, after](LangSource texts) {
                return QLatin1Char(' ') +
                       FormatLangNumber(FormatLangNumber(texts("APP_CardSyncTooMany"), now), after);
            }));
    }
    return std::nullopt;
}

CardHolding ReadStationCards(const CommandRunner& run, OpProgress& progress) {
    std::optional<DeviceCards> read = ReadDeviceCardList(run, progress);
    // A station without access control becomes a failure here, whereas ReadDeviceCardList reports
    // it as nothing.
    if (!read)
        throw OpFailure(QStringLiteral("APP_NotSupportAccess"));
    return {std::move(read->cards), read->mCardAdd, read->mCardDel};
}

CardSyncResult ExecuteCardSync(const CommandRunner& run, const CardSyncPlan& plan,
                               OpProgress& progress) {
    // The plan is refused before any progress is shown or any command is sent.
    if (auto refusal = CardSyncRefusal(plan))
        throw *refusal;
    CardSyncResult result;
    // When nothing is to be written, no command is sent and nothing is read back; remaining is the
    // planned comparison, with masters filtered as the read-back would be.
    if (plan.WritesNothing()) {
        result.remaining = Checked(plan.comparison, plan.masters);
        return result;
    }
    const int toRemove = int(plan.remove.size());
    const int toAdd = int(plan.add.size());
    // There is one step per delete frame and per write frame, plus one for the step
    // WriteCardsToDevice makes once its frames are built.
    progress.SetMaximum(plan.RemoveFrames() + plan.AddFrames() + 1);
    progress.Progress(0);
    progress.Step(Lang("APP_Downloading"));
    try {
        for (int at = 0; at < toRemove; at += kCardsPerDeleteFrame) {
            // The counts cover both phases, removed plus added against the whole sync, so one
            // cancel message fits either phase.
            StopIfCancelled(progress, "APP_CardWriteCancelled", result.removed + result.added,
                            toRemove + toAdd);
            const QStringList frame = plan.remove.mid(at, kCardsPerDeleteFrame);
            // A failed delete frame throws a plain OpFailure, so it reaches the second handler
            // with result.removed as it stood before this frame.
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
        throw OpFailure(
            failure.LanguageKey(),
            failure.Details() + HowFar(result.removed, toRemove, failure.cardsDone, toAdd));
    } catch (const OpFailure& failure) {
        // Any other failure, including a master card write, reports result.added; a failed master
        // write therefore shows every card as added.
        throw OpFailure(failure.LanguageKey(),
                        failure.Details() + HowFar(result.removed, toRemove, result.added, toAdd));
    }
    // Progress is closed before the read-back, because ReadStationCards sets its own maximum on
    // the same progress.
    progress.Done();

    // The read-back: the whole list again, compared with the list wanted.
    const CardHolding after = ReadStationCards(run, progress);
    result.remaining = Checked(CompareCards(after, plan.list), plan.masters);
    return result;
}

QStringList CardSyncFailureLines(const CardSyncPlan& plan, const CardSyncResult& result,
                                 LangSource texts) {
    const CardComparison& left = result.remaining;
    QStringList lines;
    for (const CardItem& card : left.onlyInList) {
        // A card still missing that was in plan.add was written without effect; one not in
        // plan.add was never attempted.
        lines << FormatLangText(
            texts(Holds(plan.add, card.CardNo()) ? "APP_CardSyncNotAdded" : "APP_CardSyncMissing"),
            card.CardNo());
    }
    for (const CardItem& card : left.onlyOnStation) {
        lines << FormatLangText(texts(Holds(plan.remove, card.CardNo()) ? "APP_CardSyncNotRemoved"
                                                                        : "APP_CardSyncExtra"),
                                card.CardNo());
    }
    // Cards whose user code on the station still differs from the list after the sync.
    for (const CardUserCodeChange& change : left.userCodeChanged) {
        lines << FormatLangTexts(texts("APP_CardSyncUserCodeHeld"),
                                 {change.cardNo, change.stationUserCode, change.listUserCode});
    }
    // A master line is added only when the read-back comparison still has an entry for that
    // master, which Checked removes when masters take no part.
    const auto master = [&lines, texts](const char* key, const std::optional<MasterCardChange>& c) {
        if (c)
            lines << FormatLangTexts(texts(key), {c->station, c->list});
    };
    master("APP_CardSyncMasterAddHeld", left.masterAdd);
    master("APP_CardSyncMasterDeleteHeld", left.masterDel);
    return lines;
}
