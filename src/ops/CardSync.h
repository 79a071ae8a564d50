#pragma once
// The card sync: the station's user cards made equal to a card list by sending only the
// differences (CardCompare.h), never the clear command 0xC2.
//
//   CardHolding station = ReadStationCards(run, progress);   // 0xC0, 0xC1 frames
//   CardSyncPlan plan = PlanCardSync(station, list, masters);
//   ... show plan.Lines(), ask when plan.Removes() ...
//   CardSyncResult result = ExecuteCardSync(run, plan, progress);
//
// ExecuteCardSync sends 0xC3 frames for the cards only on the station (up to 21 a frame), then
// 0xC4 frames for the cards only in the list and those whose user code changes (up to 15 a
// frame, with the list's user code), then, only when asked and they differ, the master cards
// (0xC5, 0xC6). It reads the list back and compares again: what still differs is a
// verification failure.

#include <QStringList>

#include <optional>

#include "device/CardCompare.h"
#include "lang/LanguageTexts.h"
#include "ops/CommandRunner.h"
#include "ops/OpFailure.h"
#include "ops/OpProgress.h"

// The most user cards a station holds.
inline constexpr int kStationCardCapacity = 1000;

struct CardSyncPlan {
    CardHolding list;  // what the station is to hold
    CardComparison comparison;
    int stationCount = 0;  // user cards on the station before the sync
    CardList add;          // 0xC4: cards only in the list, then user codes changed; ascending
    QStringList remove;    // 0xC3: cards only on the station; ascending
    bool masters = false;  // the master cards take part
    std::optional<QString> masterAdd;  // 0xC5 when asked and different
    std::optional<QString> masterDel;  // 0xC6 when asked and different

    int AddFrames() const;
    int RemoveFrames() const;
    // User cards on the station after the sync.
    int CountAfter() const;
    bool Removes() const { return !remove.isEmpty(); }
    bool WritesNothing() const {
        return add.empty() && remove.isEmpty() && !masterAdd && !masterDel;
    }

    // The plan for a person in the texts of `texts`: the counts and frames first, then one line
    // per card.
    QStringList Lines(LangSource texts = Lang) const;
};

// The plan for the station's cards and the list; `masters`: the master cards too.
CardSyncPlan PlanCardSync(const CardHolding& station, const CardHolding& list, bool masters);

// What is refused before anything is written: a card of the list the station cannot take
// (CardListProblem), a master card to be written that breaks the number rules, more than 1000
// user cards on the station after the sync. Nothing when the plan can go.
std::optional<OpFailure> CardSyncRefusal(const CardSyncPlan& plan);

// Every card and the master cards of the station: ReadDeviceCardList (CardOps.h), progress and
// cancel included. APP_NotSupportAccess when the station has no access control.
CardHolding ReadStationCards(const CommandRunner& run, OpProgress& progress);

struct CardSyncResult {
    int removed = 0;         // cards of the 0xC3 frames the station accepted
    int added = 0;           // cards of the 0xC4 frames the station accepted
    int mastersWritten = 0;  // master cards written
    // What the read-back still found different (the master cards only when they took part).
    CardComparison remaining;

    bool Verified() const { return remaining.Same(); }
};

// Runs the plan (see above). Throws the refusal before anything is written; an exchange that
// fails throws OpFailure APP_DownloadFail whose detail says how far the sync got; OpCancelled
// between frames when the progress asks to stop.
CardSyncResult ExecuteCardSync(const CommandRunner& run, const CardSyncPlan& plan,
                               OpProgress& progress);

// One line per difference the read-back still found: "card 00012345: still on the station
// after removing it", "card 00012346: the station holds user code 03 after writing 05".
// `texts` is where the words come from (EnglishLang for kv450ctl --json).
QStringList CardSyncFailureLines(const CardSyncPlan& plan, const CardSyncResult& result,
                                 LangSource texts = Lang);
