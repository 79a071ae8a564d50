#include "ui/Abort.h"

#include "lang/Failure.h"
#include "ops/OpCancelled.h"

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
    } catch (const OpCancelled& cancelled) {
        // Stopped at the user's word: what was done and what was not, no error.
        CurrentPrompter().ShowInfoBox(cancelled.Text());
        return false;
    } catch (const Failure& failure) {
        // A bus operation or a file that failed: its message in an error box.
        CurrentPrompter().ShowErrorBox(failure.Text());
        return false;
    } catch (const std::exception& e) {
        CurrentPrompter().ShowFailureBox(QString::fromLocal8Bit(e.what()));
        return false;
    }
}
