/*
 * Routes every message box and file dialog through one prompter that can be swapped.
 * CurrentPrompter returns the one the newest live ScopedPrompter installed, or else a single
 * WidgetPrompter made on first use. Every WidgetPrompter box passes through RunBox. RunBox shows
 * the arrow cursor and parents the box to the active window or the visible main form. It shows a
 * long message cut by SplitLongMessage, with the whole text in the details. File dialogs turn the
 * pages' pipe-form filters into Qt's form through QtFileFilter, and a saved name without a suffix
 * gets the default one.
 */
#include "ui/Prompter.h"

#include "lang/LanguageTexts.h"
#include "ui/BusyGuard.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace {

WidgetPrompter& RealPrompter() {
    static WidgetPrompter prompter;
    return prompter;
}

// Null while no ScopedPrompter is alive. Each ScopedPrompter keeps the value it replaced, so
// nested scopes must end in reverse order to put back the right one.
Prompter* g_current = nullptr;

// Owner of a box: the active window, else the application's main window.
QWidget* BoxOwner() {
    // When the application has no active window, the box goes to the visible top-level widget
    // named MainForm; when there is none, the box has no owner.
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String("MainForm"))
            return w;
    return nullptr;
}

QMessageBox::StandardButton RunBox(QMessageBox::Icon icon, const QString& caption,
                                   const QString& message, QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton,
                                   QMessageBox::StandardButton escapeButton) {
    ArrowCursor arrow;
    const BoxText text = SplitLongMessage(message);
    QMessageBox box(icon, caption, text.text, buttons, BoxOwner());
    // A long message would make a box taller than the screen: all of it scrolls in the details.
    if (!text.details.isEmpty())
        box.setDetailedText(text.details);
    box.setEscapeButton(escapeButton);
    box.setDefaultButton(defaultButton);
    // exec blocks until the box closes and returns the standard button that closed it.
    const int result = box.exec();
    // A box closed through its title bar reports the escape button.
    return static_cast<QMessageBox::StandardButton>(result);
}

void ShowBox(QMessageBox::Icon icon, const QString& caption, const QString& text) {
    RunBox(icon, caption, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

}  // namespace

Prompter& CurrentPrompter() {
    return g_current ? *g_current : RealPrompter();
}

// Keeps the prompter in force before this one, null when it was the real one.
ScopedPrompter::ScopedPrompter(Prompter& prompter) : m_previous(g_current) {
    g_current = &prompter;
}
ScopedPrompter::~ScopedPrompter() {
    g_current = m_previous;
}

// Reads caption and patterns in pairs, joining a pair's patterns with spaces: "A|*.a;*.b|B|*.*"
// gives "A (*.a *.b);;B (*.*)". A trailing caption with no patterns after it is dropped by the i +
// 1 bound.
QString QtFileFilter(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

// A message passes unchanged while it has at most 12 lines and 1500 characters. With 20 short
// lines, the loop stops once it holds 11, since kBoxMaxLines - 1 is 11. The ellipsis line makes
// the box show 12 lines. Each kept line counts one more character for its newline.
BoxText SplitLongMessage(const QString& message) {
    const QStringList lines = message.split(u'\n');
    if (lines.size() <= kBoxMaxLines && message.size() <= kBoxMaxChars)
        return {message, {}};
    // The first lines up to the bounds, at least one (cut when it alone is too long).
    QStringList shown;
    qsizetype length = 0;
    for (const QString& line : lines) {
        if (shown.size() == kBoxMaxLines - 1 || length + line.size() > kBoxMaxChars)
            break;
        shown << line;
        length += line.size() + 1;
    }
    if (shown.isEmpty())
        shown << lines.constFirst().left(kBoxMaxChars);
    return {shown.join(u'\n') + QStringLiteral("\n\u2026"), message};
}

// Example: "list" with "ddx" gives "list.ddx", while "list.txt" stays as it is. An empty name or
// an empty suffix also leaves the name unchanged.
QString WithDefaultSuffix(const QString& fileName, const QString& suffix) {
    if (fileName.isEmpty() || suffix.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + suffix;
}

void WidgetPrompter::ShowErrorBox(const QString& text) {
    ShowBox(QMessageBox::Critical, Lang("APP_ErrorTitle"), text);
}

void WidgetPrompter::ShowInfoBox(const QString& text) {
    // An empty caption would show the program file's name: the application's title instead.
    ShowBox(QMessageBox::NoIcon, Lang("ApplicationTitle"), text);
}

void WidgetPrompter::ShowFailureBox(const QString& text) {
    ShowBox(QMessageBox::Critical, Lang("ApplicationTitle"), text);
}

// Yes is the default button and No the escape button, so Enter goes on and Escape or the title bar
// answers false.
bool WidgetPrompter::ConfirmYesNo(const QString& text) {
    return RunBox(QMessageBox::Question, Lang("APP_ConfirmTitle"), text,
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
                  QMessageBox::No) == QMessageBox::Yes;
}

// No is both the default and the escape button, so Enter, Escape and closing the box all return
// false; only a click on Yes returns true.
bool WidgetPrompter::ConfirmDestructive(const QString& text) {
    return RunBox(QMessageBox::Warning, Lang("APP_ConfirmTitle"), text,
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                  QMessageBox::No) == QMessageBox::Yes;
}

// Cancel is the default and escape button. Any button other than Yes or No also maps to Cancel.
YesNoCancel WidgetPrompter::AskYesNoCancel(const QString& text) {
    switch (RunBox(QMessageBox::Question, Lang("APP_ConfirmTitle"), text,
                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel,
                   QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            return YesNoCancel::Yes;
        case QMessageBox::No:
            return YesNoCancel::No;
        default:
            return YesNoCancel::Cancel;
    }
}

QString WidgetPrompter::OpenFileName(QWidget* owner, const FileDialogRequest& request) {
    ArrowCursor arrow;
    QFileDialog dialog(owner, request.title, QString(), QtFileFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The captions carry their patterns already ("Device File(*.ddx)").
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // With mustExist, the dialog accepts only an existing file; otherwise it may return a name
    // that does not exist yet.
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString WidgetPrompter::SaveFileName(QWidget* owner, const FileDialogRequest& request) {
    ArrowCursor arrow;
    QFileDialog dialog(owner, request.title, QString(), QtFileFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // The default suffix is added to the returned name as well, so the caller gets a suffix
    // whatever the dialog did with setDefaultSuffix.
    return WithDefaultSuffix(dialog.selectedFiles().constFirst(), request.defaultSuffix);
}

QString WidgetPrompter::ExistingFolder(QWidget* owner, const QString& title) {
    ArrowCursor arrow;
    QFileDialog dialog(owner, title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    // Returns the first selected folder, or an empty string when cancelled.
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> WidgetPrompter::InputText(const QString& caption, const QString& prompt,
                                                 const QString& initial) {
    ArrowCursor arrow;
    bool ok = false;
    const QString text =
        QInputDialog::getText(BoxOwner(), caption, prompt, QLineEdit::Normal, initial, &ok);
    // ok tells a cancel apart from an accepted empty text; the empty text comes back as an empty
    // string, not nullopt.
    if (!ok)
        return std::nullopt;
    return text;
}
