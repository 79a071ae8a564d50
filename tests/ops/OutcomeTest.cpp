// The one reading of how an operation ended (OutcomeOf) and the history entry built from it
// (EntryFromOutcome): nothing thrown, a cancel, a failure with and without work done, an
// exception nobody planned; the message in the language in force and in English.

#include <gtest/gtest.h>

#include <stdexcept>

#include "ops/OpCancelled.h"
#include "ops/OpFailure.h"
#include "ops/OperationEntries.h"
#include "ops/Outcome.h"
#include "support/QStringPrint.h"
#include "support/TestLanguage.h"

namespace {

// What one way of ending reads as, and the history entry it gives.
struct Expected {
    // shown is the message in the language in force, english is the same message in English, and
    // partWayReport is what the history entry keeps about the work that was done.
    OutcomeKind kind;
    QString shown;
    QString english;
    bool unforeseen;
    OperationResult result;
    QString partWayReport;
};

struct OutcomeCase {
    const char* what;
    std::exception_ptr error;
    bool somethingDone;
    Expected expected;
};

class OutcomeTest : public testing::Test {
protected:
    // Only the three keys used here are defined in German; the English texts in the cases are what
    // the same keys give in English.
    const ScopedTestLanguage german{QStringLiteral("DEU"),
                                    {"APP_DownloadFail=\xC3\x9C"
                                     "bertragung fehlgeschlagen!",
                                     "APP_MonitorCheckCancelled=Abgebrochen: %d von %d gepr\xC3\xBC"
                                     "ft.",
                                     "APP_UnexpectedFailure=ein unerwarteter Fehler"}};
};

TEST_F(OutcomeTest, EachWayAnOperationEndsReadsOneWay) {
    ASSERT_TRUE(german.Selected());
    // The detail is added to the language text as it stands, so both messages end in " Parts
    // written: 2.".
    const auto failure = std::make_exception_ptr(
        OpFailure(QStringLiteral("APP_DownloadFail"), QStringLiteral(" Parts written: 2.")));
    // The two numbers fill the two %d placeholders in order: 3 checked of 32.
    const auto cancel =
        std::make_exception_ptr(OpCancelled(QStringLiteral("APP_MonitorCheckCancelled"), 3, 32));
    const QString failed = QStringLiteral("\u00DCbertragung fehlgeschlagen! Parts written: 2.");
    const QString failedEn = QStringLiteral("Download failed,Please try again! Parts written: 2.");
    const QString stopped = QStringLiteral("Abgebrochen: 3 von 32 gepr\u00FCft.");
    const QString stoppedEn =
        QStringLiteral("Cancelled: 3 of 32 user codes were checked; the others were not checked.");
    // The runtime_error's own text is passed through unchanged, so it reads the same in both
    // languages.
    const QString odd = QStringLiteral("bad_alloc somewhere");
    const QString unknown = QStringLiteral("ein unerwarteter Fehler");
    const QString unknownEn = QStringLiteral("an unexpected failure ended the operation");
    using Kind = OutcomeKind;
    using Result = OperationResult;
    // A cancel is PartlyDone even when nothing was done; a failure becomes PartWay only when work
    // was done, and its report is the detail without its leading space; a thrown int falls back to
    // APP_UnexpectedFailure.
    const OutcomeCase cases[] = {
        {"nothing thrown", {}, false, {Kind::Succeeded, {}, {}, false, Result::Succeeded, {}}},
        {"a cancel, whatever was done",
         cancel,
         true,
         {Kind::Cancelled, stopped, stoppedEn, false, Result::PartlyDone, stoppedEn}},
        {"a failure before anything was done",
         failure,
         false,
         {Kind::Failed, failed, failedEn, false, Result::Failed, {}}},
        {"a failure part-way: its detail is the report",
         failure,
         true,
         {Kind::PartWay, failed, failedEn, false, Result::PartlyDone, "Parts written: 2."}},
        {"another exception: nothing says what it did",
         std::make_exception_ptr(std::runtime_error("bad_alloc somewhere")),
         true,
         {Kind::Failed, odd, odd, true, Result::Failed, {}}},
        {"anything else",
         std::make_exception_ptr(42),
         false,
         {Kind::Failed, unknown, unknownEn, true, Result::Failed, {}}},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Expected& e = c.expected;
        // The error pointer is null when nothing was thrown.
        const Outcome outcome = OutcomeOf(c.error, c.somethingDone);
        EXPECT_EQ(outcome.kind, e.kind);
        EXPECT_EQ(outcome.message.shown, e.shown);
        EXPECT_EQ(outcome.message.english, e.english);
        EXPECT_EQ(outcome.unforeseen, e.unforeseen);

        const OperationEntry entry = EntryFromOutcome(OperationKind::Download, c.error,
                                                      QStringLiteral("done"), c.somethingDone);
        EXPECT_EQ(entry.result, e.result);
        // With an error, the summary is the English message, whatever the language in force;
        // without one, it is the summary passed in.
        EXPECT_EQ(entry.summary, c.error ? e.english : QStringLiteral("done"));
        EXPECT_EQ(entry.partWayReport, e.partWayReport);
    }
}

}  // namespace
