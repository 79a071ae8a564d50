/*
 * Builds the dialog bases. Each form gets a frameless BKPanel frame that fills its client area
 * through a zero-margin layout, and it is centred on the primary screen each time it is shown. Box
 * forms add OK and Cancel buttons on that panel, sized and placed by hand. ExecForm runs a form
 * modally unless SetFormExecHook has installed a hook, which then decides the result in place of
 * the dialog.
 */
#include "ui/BaseForms.h"

#include "lang/LanguageTexts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

BaseForm::BaseForm(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    m_background = new QFrame(this);
    m_background->setObjectName("BKPanel");
    m_background->setFrameShape(QFrame::NoFrame);
    m_background->setAutoFillBackground(true);
    // With zero margins the panel covers every pixel of the client area, so the theme carried by
    // BKPanel reaches the edges.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_background);
}

void BaseForm::SetClientSize(int width, int height) {
    // The layout has no margins, so fixing the dialog's size gives the panel exactly width by
    // height.
    setFixedSize(width, height);
}

void BaseForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen, whatever the owner.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // frameGeometry includes the title bar, so the whole window is centred on the screen's
        // available area. With no primary screen the window stays where it is.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

BaseBoxForm::BaseBoxForm(QWidget* owner) : BaseForm(owner) {
    m_okButton = new QPushButton(m_background);
    m_okButton->setObjectName("Btn_OK");
    m_okButton->setFixedSize(kBoxButtonWidth, kBoxButtonHeight);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(m_background);
    m_cancelButton->setObjectName("Btn_Cancel");
    m_cancelButton->setFixedSize(kBoxButtonWidth, kBoxButtonHeight);
    // OK goes through the virtual OnOk, so a derived form can check its input and stay open.
    // Cancel rejects at once.
    connect(m_okButton, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void BaseBoxForm::ApplyLanguage() {
    BaseForm::ApplyLanguage();
    m_okButton->setText(Lang("Btn_OK"));
    m_cancelButton->setText(Lang("Btn_Cancel"));
    // This runs after the texts are set, because a button's size hint depends on its translated
    // text.
    FitButtonsToTexts();
}

void BaseBoxForm::FitButtonsToTexts() {
    for (QPushButton* button : {m_okButton, m_cancelButton}) {
        // A button in a layout is sized by the layout; one placed by hand keeps its height
        // and is as wide as its text needs, never narrower than the standard width.
        if (button->minimumWidth() != button->maximumWidth())
            continue;
        // A text needing 74 pixels gives a 74-wide button; one needing 40 keeps the standard 60.
        button->setFixedWidth(std::max(kBoxButtonWidth, button->sizeHint().width()));
    }
}

void BaseBoxForm::PlaceButtons(int x, int y, int gap) {
    m_okButton->move(x, y);
    m_cancelButton->move(x + m_okButton->width() + gap, y);
}

void BaseBoxForm::PlaceButtonsRight(int right, int y, int gap) {
    // Example: OK 60, Cancel 60, gap 8, right 300. Both take 128, so OK goes to 172 and Cancel to
    // 240, ending at 300. With Cancel hidden, OK goes to 240.
    const int both = m_okButton->width() + (m_cancelButton->isHidden() ? 0 : gap + m_cancelButton->width());
    PlaceButtons(right - both, y, gap);
}

BaseFrame::BaseFrame(QWidget* owner) : QFrame(owner) {
    setFrameShape(QFrame::NoFrame);
}

namespace {
FormExecHook& ExecHook() {
    // A single hook for the whole program, built on first use. An empty function means no hook.
    static FormExecHook hook;
    return hook;
}
}  // namespace

int ExecForm(BaseForm& form) {
    // The hook replaces exec entirely, so the form is never shown.
    if (ExecHook())
        return ExecHook()(form);
    return form.exec();
}

void SetFormExecHook(FormExecHook hook) {
    // Passing an empty function removes the hook and restores exec.
    ExecHook() = std::move(hook);
}
