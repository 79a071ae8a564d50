#pragma once
// Message boxes and the silent abort of a command.
//
// A command handler that hits a failure calls ShowErrorAndAbort: the error box
// is shown, then OperationAborted unwinds the handler back to the event loop,
// running every clean-up (RAII) on the way. Every slot that runs a command goes
// through RunCommand, which swallows the abort and shows any other escaping
// exception's text in an error box.

#include "ui/Prompter.h"

#include <QString>
#include <functional>

// The silent abort. Deliberately not a std::exception, so that no generic
// handler mistakes it for a failure to report.
class OperationAborted {};

[[noreturn]] void ShowErrorAndAbort(const QString& text);
// Abandons the current command without any message (a cancelled dialog...).
[[noreturn]] void SilentAbort();

void ShowErrorBox(const QString& text);
void ShowInfoBox(const QString& text);
bool ConfirmYesNo(const QString& text);
// The question before data is erased or replaced; No is its default (Prompter.h).
bool ConfirmDestructive(const QString& text);
YesNoCancel AskYesNoCancel(const QString& text);

// Runs one command handler. Returns true when it ran to its end, false when it
// was aborted, cancelled or failed. What escaped it is shown as its outcome
// (OutcomeOf, ops/Outcome.h): a Failure's message in an error box, an
// unforeseen exception's text in a failure box, a cancelled operation's
// account of what it did in an information box.
bool RunCommand(const std::function<void()>& handler);
