#include "BaseForms.h"

#include "LanguageTexts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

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
    Btn_OK->setFixedSize(60, 25);
    Btn_OK->setDefault(true);
    Btn_Cancel = new QPushButton(BKPanel);
    Btn_Cancel->setObjectName("Btn_Cancel");
    Btn_Cancel->setFixedSize(60, 25);
    connect(Btn_OK, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TBaseBoxForm::ApplyLanguage() {
    TBaseForm::ApplyLanguage();
    Btn_OK->setText(Lang("Btn_OK"));
    Btn_Cancel->setText(Lang("Btn_Cancel"));
}

void TBaseBoxForm::PlaceButtons(int x, int y, int gap) {
    Btn_OK->move(x, y);
    Btn_Cancel->move(x + Btn_OK->width() + gap, y);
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
