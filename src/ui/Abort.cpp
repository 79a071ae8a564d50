#include "ui/Abort.h"

#include "ops/Outcome.h"

#include <exception>

void ShowErrorAndAbort(const QString& text) {
    CurrentPrompter().ShowErrorBox(text);
    throw OperationAborted{};
}

void SilentAbort() {
    throw OperationAborted{};
}

void ShowErrorBox(const QString& text) {
    CurrentPrompter().ShowErrorBox(text);
}
void ShowInfoBox(const QString& text) {
    CurrentPrompter().ShowInfoBox(text);
}
bool ConfirmYesNo(const QString& text) {
    return CurrentPrompter().ConfirmYesNo(text);
}

bool ConfirmDestructive(const QString& text) {
    return CurrentPrompter().ConfirmDestructive(text);
}
YesNoCancel AskYesNoCancel(const QString& text) {
    return CurrentPrompter().AskYesNoCancel(text);
}

bool RunCommand(const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const OperationAborted&) {
        return false;
    } catch (...) {
        // Stopped at the user's word: what was done and what was not, no error. A bus
        // operation or a file that failed: its message in an error box. Anything else is a
        // fault of the program.
        const Outcome outcome = OutcomeOf(std::current_exception());
        if (outcome.kind == OutcomeKind::Cancelled)
            CurrentPrompter().ShowInfoBox(outcome.message.shown);
        else if (outcome.unforeseen)
            CurrentPrompter().ShowFailureBox(outcome.message.shown);
        else
            CurrentPrompter().ShowErrorBox(outcome.message.shown);
        return false;
    }
}
