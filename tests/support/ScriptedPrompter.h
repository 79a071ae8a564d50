#pragma once
// A prompter for tests: records every box and question and answers from a
// plan. An unplanned question gets the safe answer (No, Cancel, no file).

#include "ui/Prompter.h"

#include <deque>
#include <vector>

class ScriptedPrompter : public Prompter {
public:
    enum class Kind { Error, Info, Failure, YesNo, YesNoCancel, OpenFile, SaveFile, Input, Folder };
    struct Shown {
        Kind kind;
        QString text;  // message, or the dialog title
        std::optional<YesNoCancel> defaultAnswer{};  // questions only
    };

    void PlanYesNo(bool answer) { m_yesNo.push_back(answer); }
    void PlanYesNoCancel(YesNoCancel answer) { m_yesNoCancel.push_back(answer); }
    void PlanOpenFile(const QString& path) { m_openFiles.push_back(path); }
    void PlanSaveFile(const QString& path) { m_saveFiles.push_back(path); }
    void PlanInput(std::optional<QString> text) { m_inputs.push_back(std::move(text)); }
    void PlanFolder(const QString& path) { m_folders.push_back(path); }

    const std::vector<Shown>& History() const { return m_shown; }
    int Count(Kind kind) const;
    QStringList Texts(Kind kind) const;
    // The default answers the questions of a kind offered, in order.
    std::vector<YesNoCancel> DefaultsOffered(Kind kind) const;
    void Clear() { m_shown.clear(); }

    void ShowErrorBox(const QString& text) override;
    void ShowInfoBox(const QString& text) override;
    void ShowFailureBox(const QString& text) override;
    bool ConfirmYesNo(const QString& text) override;
    bool ConfirmDestructive(const QString& text) override;
    YesNoCancel AskYesNoCancel(const QString& text) override;
    QString OpenFileName(QWidget* owner, const FileDialogRequest& request) override;
    QString SaveFileName(QWidget* owner, const FileDialogRequest& request) override;
    QString ExistingFolder(QWidget* owner, const QString& title) override;
    std::optional<QString> InputText(const QString& caption, const QString& prompt,
                                     const QString& initial) override;

private:
    std::vector<Shown> m_shown;
    std::deque<bool> m_yesNo;
    std::deque<YesNoCancel> m_yesNoCancel;
    std::deque<QString> m_openFiles;
    std::deque<QString> m_saveFiles;
    std::deque<QString> m_folders;
    std::deque<std::optional<QString>> m_inputs;
};
