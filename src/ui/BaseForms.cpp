#include "BaseForms.h"

#include "LanguageTexts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

TBaseForm::TBaseForm(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    BKPanel = new QFrame(this);
    BKPanel->setObjectName("BKPanel");
    BKPanel->setFrameShape(QFrame::NoFrame);
    BKPanel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BKPanel);
}

void TBaseForm::SetClientSize(int width, int height) {
    setFixedSize(width, height);
}

void TBaseForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen, whatever the owner.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TBaseBoxForm::TBaseBoxForm(QWidget* owner) : TBaseForm(owner) {
    Btn_OK = new QPushButton(BKPanel);
    Btn_OK->setObjectName("Btn_OK");
    Btn_OK->setFixedSize(kBoxButtonWidth, kBoxButtonHeight);
    Btn_OK->setDefault(true);
    Btn_Cancel = new QPushButton(BKPanel);
    Btn_Cancel->setObjectName("Btn_Cancel");
    Btn_Cancel->setFixedSize(kBoxButtonWidth, kBoxButtonHeight);
    connect(Btn_OK, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TBaseBoxForm::ApplyLanguage() {
    TBaseForm::ApplyLanguage();
    Btn_OK->setText(Lang("Btn_OK"));
    Btn_Cancel->setText(Lang("Btn_Cancel"));
    FitButtonsToTexts();
}

void TBaseBoxForm::FitButtonsToTexts() {
    for (QPushButton* button : {Btn_OK, Btn_Cancel}) {
        // A button in a layout is sized by the layout; one placed by hand keeps its height
        // and is as wide as its text needs, never narrower than the standard width.
        if (button->minimumWidth() != button->maximumWidth())
            continue;
        button->setFixedWidth(std::max(kBoxButtonWidth, button->sizeHint().width()));
    }
}

void TBaseBoxForm::PlaceButtons(int x, int y, int gap) {
    Btn_OK->move(x, y);
    Btn_Cancel->move(x + Btn_OK->width() + gap, y);
}

void TBaseBoxForm::PlaceButtonsRight(int right, int y, int gap) {
    const int both = Btn_OK->width() + (Btn_Cancel->isHidden() ? 0 : gap + Btn_Cancel->width());
    PlaceButtons(right - both, y, gap);
}

TBaseFrame::TBaseFrame(QWidget* owner) : QFrame(owner) {
    setFrameShape(QFrame::NoFrame);
}

namespace {
FormExecHook& ExecHook() {
    static FormExecHook hook;
    return hook;
}
}  // namespace

int ExecForm(TBaseForm& form) {
    if (ExecHook())
        return ExecHook()(form);
    return form.exec();
}

void SetFormExecHook(FormExecHook hook) {
    ExecHook() = std::move(hook);
}
