/*
 * Records every box and dialog in m_shown in call order, together with the default answer each
 * question offers, and answers questions from one queue per kind filled by the Plan calls. Each
 * planned answer is used once, from the front; an empty queue gives No, Cancel, an empty path or
 * no input. Count, Texts and DefaultsOffered filter the recorded history by kind.
 */
#include "support/ScriptedPrompter.h"

namespace {
// Answers come first in, first out; each call removes the one it returns.
template <class T>
T TakeFront(std::deque<T>& queue, T fallback) {
    if (queue.empty())
        return fallback;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}
}  // namespace

int ScriptedPrompter::Count(Kind kind) const {
    int n = 0;
    for (const Shown& s : m_shown)
        n += s.kind == kind ? 1 : 0;
    return n;
}

QStringList ScriptedPrompter::Texts(Kind kind) const {
    QStringList texts;
    for (const Shown& s : m_shown)
        if (s.kind == kind)
            texts << s.text;
    return texts;
}

// Only YesNo and YesNoCancel entries carry a default; other kinds are skipped.
std::vector<YesNoCancel> ScriptedPrompter::DefaultsOffered(Kind kind) const {
    std::vector<YesNoCancel> defaults;
    for (const Shown& s : m_shown)
        if (s.kind == kind && s.defaultAnswer)
            defaults.push_back(*s.defaultAnswer);
    return defaults;
}

void ScriptedPrompter::ShowErrorBox(const QString& text) {
    m_shown.push_back({Kind::Error, text});
}
void ScriptedPrompter::ShowInfoBox(const QString& text) {
    m_shown.push_back({Kind::Info, text});
}
void ScriptedPrompter::ShowFailureBox(const QString& text) {
    m_shown.push_back({Kind::Failure, text});
}

bool ScriptedPrompter::ConfirmYesNo(const QString& text) {
    m_shown.push_back({Kind::YesNo, text, YesNoCancel::Yes});
    return TakeFront(m_yesNo, false);
}

// Shares the yes/no queue with ConfirmYesNo; only the recorded default differs, No here instead of
// Yes.
bool ScriptedPrompter::ConfirmDestructive(const QString& text) {
    m_shown.push_back({Kind::YesNo, text, YesNoCancel::No});
    return TakeFront(m_yesNo, false);
}

YesNoCancel ScriptedPrompter::AskYesNoCancel(const QString& text) {
    m_shown.push_back({Kind::YesNoCancel, text, YesNoCancel::Cancel});
    return TakeFront(m_yesNoCancel, YesNoCancel::Cancel);
}

QString ScriptedPrompter::OpenFileName(QWidget*, const FileDialogRequest& request) {
    // The dialog's title is recorded in place of a message.
    m_shown.push_back({Kind::OpenFile, request.title});
    return TakeFront(m_openFiles, QString());
}

QString ScriptedPrompter::SaveFileName(QWidget*, const FileDialogRequest& request) {
    m_shown.push_back({Kind::SaveFile, request.title});
    return TakeFront(m_saveFiles, QString());
}

QString ScriptedPrompter::ExistingFolder(QWidget*, const QString& title) {
    m_shown.push_back({Kind::Folder, title});
    return TakeFront(m_folders, QString());
}

std::optional<QString> ScriptedPrompter::InputText(const QString&, const QString& prompt,
                                                   const QString&) {
    m_shown.push_back({Kind::Input, prompt});
    // A planned std::nullopt is returned as is, the same answer as no plan at all; swap moves the
    // answer out before its slot is popped.
    if (m_inputs.empty())
        return std::nullopt;
    std::optional<QString> answer;
    answer.swap(m_inputs.front());
    m_inputs.pop_front();
    return answer;
}
