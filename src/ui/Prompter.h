#pragma once
// Every message box, question and file dialog of the window goes through the
// current Prompter, so tests can script the answers and no test ever waits on
// a modal window.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QWidget;

enum class YesNoCancel { Yes, No, Cancel };

// A file dialog as the pages describe it. `filter` uses the pipe form
// "Device File(*.ddx)|*.ddx|All File(*.*)|*.*".
struct FileDialogRequest {
    QString title;
    QString filter;
    QString defaultSuffix;  // "ddx" (no dot)
    bool mustExist = false;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual void ShowErrorBox(const QString& text) = 0;
    virtual void ShowInfoBox(const QString& text) = 0;
    // An unexpected failure escaping a command: its text, the application
    // title as caption.
    virtual void ShowFailureBox(const QString& text) = 0;
    // A question whose Yes goes on; Yes is the default answer.
    virtual bool ConfirmYesNo(const QString& text) = 0;
    // A question whose Yes erases or replaces data (cards, the name list, unsaved edits, a
    // file): the text says how much goes; No is the default answer, so Enter loses nothing.
    virtual bool ConfirmDestructive(const QString& text) = 0;
    // The save question before unsaved edits would go (Yes saves, No discards them): Cancel is
    // the default answer, so Enter neither writes a file nor discards anything.
    virtual YesNoCancel AskYesNoCancel(const QString& text) = 0;
    // Empty text: the dialog was cancelled.
    virtual QString OpenFileName(QWidget* owner, const FileDialogRequest& request) = 0;
    virtual QString SaveFileName(QWidget* owner, const FileDialogRequest& request) = 0;
    // An existing folder; empty text: the dialog was cancelled.
    virtual QString ExistingFolder(QWidget* owner, const QString& title) = 0;
    // A one-line text question; nullopt when cancelled.
    virtual std::optional<QString> InputText(const QString& caption, const QString& prompt,
                                             const QString& initial) = 0;
};

// The prompter in force (the real one unless a test installed another).
Prompter& CurrentPrompter();

// Installs a prompter for the lifetime of this object and puts the previous
// one back afterwards.
class ScopedPrompter {
public:
    explicit ScopedPrompter(Prompter& prompter);
    ~ScopedPrompter();
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;

private:
    Prompter* m_previous;
};

// "Device File(*.ddx)|*.ddx|All File(*.*)|*.*" -> "Device File(*.ddx) (*.ddx);;All File(*.*) (*.*)"
QString QtFileFilter(const QString& pipeFilter);

// Appends ".suffix" when the chosen name has no suffix of its own.
QString WithDefaultSuffix(const QString& fileName, const QString& suffix);

// A message too long for a box: the first lines to show, and the whole text for the box's
// scrollable details (empty when the text fits as it is).
struct BoxText {
    QString text;
    QString details;
};
inline constexpr int kBoxMaxLines = 12;
inline constexpr int kBoxMaxChars = 1500;
BoxText SplitLongMessage(const QString& message);

// The real prompter: QMessageBox and QFileDialog. A long message shows its first lines; the
// whole of it is in the box's details.
class WidgetPrompter : public Prompter {
public:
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
};
