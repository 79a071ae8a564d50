#pragma once
// Progress of a bus operation on standard error: one line rewritten in place, only when
// standard error is a terminal.

#include "ops/OpProgress.h"

class TerminalProgress final : public OpProgress {
public:
    TerminalProgress();
    ~TerminalProgress() override;

    void Step(const QString& text) override;
    void SetMaximum(int maximum) override;
    void Progress(int n) override;
    void Done() override;
    // The link lost: its step says so while the wait lasts.
    void WaitingForLink(bool waiting) override;

    // The text of the step under way (or the last one), for a failure message.
    const QString& LastStep() const { return m_text; }

private:
    void Show();

    bool m_enabled;
    bool m_shown = false;
    int m_maximum = 0;
    int m_position = 0;
    QString m_text;
    bool m_waiting = false;
    QString m_textBeforeWait;
};
