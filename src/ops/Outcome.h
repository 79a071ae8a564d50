#pragma once
// How an operation ended, read from what it threw: the one place where a cancel, a failure or an
// exception nobody planned becomes an outcome. Each caller then says it in its own way: the
// window in a box (RunCommand), kv450ctl on standard error (RunCatchingEverything), the history
// as an entry (EntryFromOutcome), the fleet as a station's row (StationJob).
//
//   nothing thrown        Succeeded
//   OpCancelled           Cancelled, its text ("Cancelled: 12 of 32 user codes were checked...")
//   Failure, OpFailure    Failed, or PartWay when the operation had done part of its work; the
//                         failure's text, and its detail alone (what was done and what was not)
//   std::exception        Failed and unforeseen, what() (never PartWay: nothing says what it did)
//   anything else         Failed and unforeseen, "an unexpected failure ended the operation"

#include <exception>

#include "lang/BilingualText.h"

enum class OutcomeKind { Succeeded, Cancelled, Failed, PartWay };

struct Outcome {
    OutcomeKind kind = OutcomeKind::Succeeded;
    // The whole message, in the language in force and in English; empty for Succeeded.
    BilingualText message;
    // A failure's detail alone, as it stands (PartWay: the report of what was done).
    BilingualText detail;
    // Not a Failure: a fault of the program, not of the station, the link or a file.
    bool unforeseen = false;

    bool Succeeded() const { return kind == OutcomeKind::Succeeded; }
};

// The outcome of an operation that ended with `error` (null: it succeeded); `somethingDone`:
// it had done part of its work when it failed (a download that wrote some parts).
Outcome OutcomeOf(const std::exception_ptr& error, bool somethingDone = false);
