/*
 * Rethrows the stored exception to sort it by type into an outcome, keeping the message and detail
 * a Failure carries.
 */
#include "ops/Outcome.h"

#include "lang/Failure.h"
#include "ops/OpCancelled.h"

Outcome OutcomeOf(const std::exception_ptr& error, bool somethingDone) {
    Outcome outcome;
    if (!error)
        return outcome;
    try {
        std::rethrow_exception(error);
    } catch (const OpCancelled& cancelled) {
        outcome.kind = OutcomeKind::Cancelled;
        outcome.message = cancelled.Message();
        outcome.detail = cancelled.Details();
    } catch (const Failure& failure) {
        outcome.kind = somethingDone ? OutcomeKind::PartWay : OutcomeKind::Failed;
        outcome.message = failure.Message();
        outcome.detail = failure.Details();
    } catch (const std::exception& other) {
        outcome.kind = OutcomeKind::Failed;
        // what() is taken as UTF-8 and used for both languages.
        outcome.message = BilingualText::Same(QString::fromUtf8(other.what()));
        outcome.unforeseen = true;
    } catch (...) {
        outcome.kind = OutcomeKind::Failed;
        outcome.message = BilingualLang("APP_UnexpectedFailure");
        outcome.unforeseen = true;
    }
    return outcome;
}
