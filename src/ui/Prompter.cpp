#include "Prompter.h"

#include "BusyGuard.h"
#include "LanguageTexts.h"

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

Prompter* g_current = nullptr;

// Owner of a box: the active window, else the application's main window.
QWidget* BoxOwner() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String("MainForm"))
            return w;
    return nullptr;
}

// A question's default is Yes unless `defaultButton` names another.
QMessageBox::StandardButton RunBox(QMessageBox::Icon icon, const QString& caption,
                                   const QString& text, QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton escapeButton,
                                   QMessageBox::StandardButton defaultButton = QMessageBox::Yes) {
    ArrowCursor arrow;
    QMessageBox box(icon, caption, text, buttons, BoxOwner());
    box.setEscapeButton(escapeButton);
    if (box.button(defaultButton))
        box.setDefaultButton(defaultButton);
    const int result = box.exec();
    // A box closed through its title bar reports the escape button.
    return static_cast<QMessageBox::StandardButton>(result);
}

}  // namespace

Prompter& CurrentPrompter() {
    return g_current ? *g_current : RealPrompter();
}

ScopedPrompter::ScopedPrompter(Prompter& prompter) : m_previous(g_current) {
    g_current = &prompter;
}
ScopedPrompter::~ScopedPrompter() {
    g_current = m_previous;
}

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

QString WithDefaultSuffix(const QString& fileName, const QString& suffix) {
    if (fileName.isEmpty() || suffix.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + suffix;
}

void WidgetPrompter::ShowErrorBox(const QString& text) {
    RunBox(QMessageBox::Critical, Lang("APP_ErrorTitle"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void WidgetPrompter::ShowInfoBox(const QString& text) {
    // An empty caption would show the program file's name: the application's title instead.
    RunBox(QMessageBox::NoIcon, Lang("ApplicationTitle"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void WidgetPrompter::ShowFailureBox(const QString& text) {
    RunBox(QMessageBox::Critical, Lang("ApplicationTitle"), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool WidgetPrompter::ConfirmYesNo(const QString& text) {
    return RunBox(QMessageBox::Question, Lang("APP_ConfirmTitle"), text,
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool WidgetPrompter::ConfirmDestructive(const QString& text) {
    return RunBox(QMessageBox::Warning, Lang("APP_ConfirmTitle"), text,
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                  QMessageBox::No) == QMessageBox::Yes;
}

YesNoCancel WidgetPrompter::AskYesNoCancel(const QString& text) {
    switch (RunBox(QMessageBox::Question, Lang("APP_ConfirmTitle"), text,
                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel)) {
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
    return WithDefaultSuffix(dialog.selectedFiles().constFirst(), request.defaultSuffix);
}

std::optional<QString> WidgetPrompter::InputText(const QString& caption, const QString& prompt,
                                                 const QString& initial) {
    ArrowCursor arrow;
    bool ok = false;
    const QString text =
        QInputDialog::getText(BoxOwner(), caption, prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}
