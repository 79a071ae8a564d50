// The File Operation sub-page against the station's cards: Compare with Station (the card
// differences, read-only) and Synchronise (only the differences written, never clearing, then
// read back). The comparison and the plan are CardCompare.h and CardSync.h.

#include "cards/AccessFilePage.h"


#include "cards/CardsCommon.h"
#include "lang/LanguageTexts.h"
#include "ops/CardSync.h"
#include "ui/DifferencesDialog.h"
#include "ui/OperationRuns.h"
#include "ui/PageContext.h"
#include "ui/StationCommand.h"

#include <optional>

namespace {

// Shown in the station or list column of a row whose card exists only on the other side.
const QString kNone = QStringLiteral("\u2014");

// Gives the file list the same shape as the station's reading (cards plus add and delete master
// cards), so CompareCards and PlanCardSync compare like with like.
CardHolding ListHolding(const CardFileList& list) {
    return {list.ToCardList(), list.Masters().add, list.Masters().del};
}

// "Master Card (for Add):" without its colon, as a row's place.
QString PlaceOf(const char* key) {
    // Only one trailing colon is removed, after trimming; a text without a colon comes back only
    // trimmed.
    QString text = Lang(key).trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

}  // namespace

// Rows are (card or place, station value, list value). Each group is added only when it has rows.
// The master group appears only when the masters differ, with a row for each master that differs.
void FillCardDifferences(DifferencesDialog& dialog, const CardComparison& comparison,
                         const DeviceRecord& device) {
    // Each user code is shown as the device record's text for it, after ComparedUserCode.
    const auto code = [&device](const QString& userCode) {
        return UserCodeText(device, ComparedUserCode(userCode));
    };
    if (!comparison.onlyInList.empty()) {
        dialog.AddGroup(Lang("Label_DiffOnlyInList"));
        for (const CardItem& card : comparison.onlyInList)
            dialog.AddRow(card.CardNo(), kNone, code(card.UserCode()));
    }
    if (!comparison.onlyOnStation.empty()) {
        dialog.AddGroup(Lang("Label_DiffOnlyOnStation"));
        for (const CardItem& card : comparison.onlyOnStation)
            dialog.AddRow(card.CardNo(), code(card.UserCode()), kNone);
    }
    if (!comparison.userCodeChanged.empty()) {
        dialog.AddGroup(Lang("Label_DiffUserCodeChanged"));
        for (const CardUserCodeChange& change : comparison.userCodeChanged)
            dialog.AddRow(change.cardNo, code(change.stationUserCode), code(change.listUserCode));
    }
    if (!comparison.SameMasters()) {
        dialog.AddGroup(Lang("Label_DiffMasterCards"));
        if (comparison.masterAdd) {
            dialog.AddRow(PlaceOf("Label_MasterCard_Add"), comparison.masterAdd->station,
                          comparison.masterAdd->list);
        }
        if (comparison.masterDel) {
            dialog.AddRow(PlaceOf("Label_MasterCard_Delete"), comparison.masterDel->station,
                          comparison.masterDel->list);
        }
    }
}

// Returns nothing when the command fails or is cancelled. The reset discards a partial reading so
// that it is never compared.
std::optional<CardHolding> AccessFilePage::ReadCardsForCompare() {
    std::optional<CardHolding> station;
    StationCommand read;
    // An edit in progress belongs to the list that is compared.
    read.prepare = [this] { PostEdits(); };
    // station is captured by reference and filled only if the read completes.
    read.operation = [&] { station = ReadStationCards(m_context.Runner(), m_context.Progress()); };
    read.cancellable = true;
    if (!RunStationCommand(m_context, read))
        station.reset();
    return station;
}

void AccessFilePage::onCompareCardsClicked() {
    const std::optional<CardHolding> station = ReadCardsForCompare();
    if (!station)
        return;
    // Station first and list second, matching the station and list columns in FillCardDifferences.
    const CardComparison comparison = CompareCards(*station, ListHolding(m_list));
    if (comparison.Same()) {
        ShowInfoBox(Lang("APP_CardsSame"));
        return;
    }
    auto dialog = CreateForm<DifferencesDialog>(
        m_context.DialogOwner(), DifferencesDialog::Kind::ReadOnly,
        DifferencesDialog::Captions{"Title_CardDifferences", "Label_DiffCardList"});
    FillCardDifferences(*dialog, comparison, m_context.Device());
    ExecForm(*dialog);
}

void AccessFilePage::onSyncCardsClicked() {
    const std::optional<CardHolding> station = ReadCardsForCompare();
    if (!station)
        return;
    const CardSyncPlan plan = PlanCardSync(*station, ListHolding(m_list), false);
    if (plan.WritesNothing()) {
        ShowInfoBox(Lang("APP_CardsSame"));
        return;
    }
    const CardComparison& c = plan.comparison;
    CardSyncResult result;
    StationCommand sync;
    // prepare runs before anything is sent. A refusal is thrown to end the command, and declining
    // the confirmation ends it through SilentAbort.
    sync.prepare = [&] {
        // A card the station cannot take, too many cards: nothing is sent.
        if (auto refusal = CardSyncRefusal(plan))
            throw *refusal;
        // The three numbers are the cards to add, the cards to remove and the user code changes,
        // in that order; the verified box uses the same order.
        if (!ConfirmDestructive(
                LangNumbers("APP_CardSyncConfirm",
                            {static_cast<qint64>(c.onlyInList.size()), plan.remove.size(),
                             static_cast<qint64>(c.userCodeChanged.size())})))
            SilentAbort();
    };
    // Recorded with the list the station was made to hold; a sync not verified is the run's
    // failure.
    std::exception_ptr notVerified;
    // Taken before the sync because the record keeps pointers to written and notVerified, which
    // must stay alive until RunStationCommand returns.
    const CardList written = ListHolding(m_list).cards;
    sync.record = CardChangeRun(
        OperationKind::CardsSync,
        [] { return QStringLiteral("the card list synchronised and verified"); }, &notVerified,
        &written);
    sync.operation = [&] {
        result = ExecuteCardSync(m_context.Runner(), plan, m_context.Progress());
        // An unverified write is stored rather than thrown, so the operation finishes, result
        // keeps the read-back, and the record reports the failure.
        if (!result.Verified())
            notVerified = std::make_exception_ptr(
                OpFailure(QString(), CardSyncFailureLines(plan, result).join(QLatin1Char('\n'))));
    };
    sync.cancellable = true;
    // A refusal, a declined confirmation, a cancel or a failed command ends here without either
    // result box.
    if (!RunStationCommand(m_context, sync))
        return;
    if (result.Verified()) {
        ShowInfoBox(LangNumbers("APP_CardSyncVerified",
                                {static_cast<qint64>(c.onlyInList.size()), plan.remove.size(),
                                 static_cast<qint64>(c.userCodeChanged.size())}));
        return;
    }
    // Shows the same failure lines that were stored for the record.
    ShowErrorBox(Lang("APP_CardSyncNotVerified") + QStringLiteral("\n\n") +
                 CardSyncFailureLines(plan, result).join(QLatin1Char('\n')));
}
