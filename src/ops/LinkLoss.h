#pragma once
// A lost link told as such. An exchange that fails while the link is down (the port closed, or
// the door station not answering its polls: ExchangeResult::linkLost) is no answer of the
// station, and a long operation (the checks of the monitors, a card list read or written, the
// upload, the downloads) does not take it for one. It waits for the link to come back and
// repeats that exchange; when the link does not come back within kLinkReturnWait, the operation
// stops at once with LinkLost, saying what it had done.

#include <chrono>

#include "ops/CommandRunner.h"
#include "ops/OpFailure.h"
#include "ops/OpProgress.h"

// How long a long operation waits for a lost link to come back, from the failed exchange on:
// about what a placed card command rides out by itself (its 10 s time-out).
constexpr std::chrono::milliseconds kLinkReturnWait{10000};

// The link went and did not come back: "The connection to the door station was lost." and,
// as the detail, what the operation had done.
struct LinkLost : OpFailure {
    explicit LinkLost(QString detailText = {})
        : OpFailure(QStringLiteral("APP_LinkLost"), std::move(detailText)) {}
    explicit LinkLost(FailureDetail detail)
        : OpFailure(QStringLiteral("APP_LinkLost"), std::move(detail)) {}
};

// The runner a long operation runs its exchanges through. An exchange that failed with the
// link lost is run again once the link's watch says it is back, as often as the link goes and
// comes within kLinkReturnWait of the first failure; when it does not come back in time, the
// runner throws LinkLost (no detail: the operation adds what it had done). While it waits the
// progress hears WaitingForLink, and a cancel asked for there ends the wait at once (LinkLost).
// A runner without a watch is returned as it is. The runner returned has no watch, so an
// operation inside another one does not wait a second time. `progress` must outlive it.
CommandRunner RidingOutLinkLoss(const CommandRunner& run, OpProgress& progress);
