/*
 * Draws the progress of a bus operation as one line on standard error that rewrites itself, and
 * only when standard error is a terminal. Step, Progress and WaitingForLink change the text or the
 * position and redraw the line; Done erases the line if one was drawn.
 */
#include "cli/TerminalProgress.h"

#include <cstdio>

#include "cli/CliArgs.h"
#include "lang/LanguageTexts.h"

TerminalProgress::TerminalProgress() : m_enabled(StdErrIsTerminal()) {}

TerminalProgress::~TerminalProgress() {
    Done();
}

void TerminalProgress::Step(const QString& text) {
    m_text = text;
    Show();
}

void TerminalProgress::SetMaximum(int maximum) {
    m_maximum = maximum;
}

// A negative n advances by one: at position 3, Progress(-1) gives 4 and Progress(7) gives 7.
void TerminalProgress::Progress(int n) {
    m_position = n < 0 ? m_position + 1 : n;
    Show();
}

void TerminalProgress::Done() {
    if (m_shown) {
        std::fputs("\r\033[K", stderr);  // clear the progress line
        std::fflush(stderr);
    }
    m_shown = false;
}

void TerminalProgress::WaitingForLink(bool waiting) {
    // Only changes of state act, so repeated calls with the same value redraw nothing and keep the
    // saved text.
    if (waiting && !m_waiting) {
        m_textBeforeWait = m_text;
        Step(Lang("APP_LinkWaiting"));
    } else if (!waiting && m_waiting) {
        Step(m_textBeforeWait);
    }
    m_waiting = waiting;
}

void TerminalProgress::Show() {
    if (!m_enabled)
        return;
    const QString line =
        QStringLiteral("\r\033[K[%1/%2] %3").arg(m_position, 2).arg(m_maximum).arg(m_text);
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    m_shown = true;
}
