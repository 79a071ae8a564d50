#pragma once
// A long operation the user cancelled. It stops between two exchanges, after the one that was
// running, and says what was done and what was not: its key's text takes the count done and
// the count planned ("Cancelled: 12 of 32 user codes were checked; ..."). The window shows it
// in an information box, not as an error; kv450ctl never cancels.
//
// Not an OpFailure: a handler that catches the failures of an operation lets it pass.

#include "lang/Failure.h"
#include "ops/OpProgress.h"

struct OpCancelled : Failure {
    OpCancelled(QString key, int doneCount, int totalCount)
        : Failure(std::move(key), {}, {}, {doneCount, totalCount}),
          done(doneCount),
          total(totalCount) {}
    int done;
    int total;
};

// Between two exchanges of a long operation: throws OpCancelled(key, done, total) when the
// progress reports that the user asked to stop.
inline void StopIfCancelled(OpProgress& progress, const char* key, int done, int total) {
    if (progress.CancelRequested())
        throw OpCancelled(QString::fromLatin1(key), done, total);
}
