// The input dialog and the master card dialog.

#include "Abort.h"
#include "BusyGuard.h"
#include "CardDialogs.h"
#include "CardOps.h"
#include "CardsCommon.h"
#include "LanguageTexts.h"
#include "PageContext.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Creates a named card field whose 160-pixel minimum width stops the grid column from squeezing it
// below that.
QLineEdit* MakeCardEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(160);
    return edit;
}

QLabel* MakeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The OK and Cancel row under a dialog's fields; the buttons grow with their texts.
void AddButtonRow(TBaseBoxForm& form, QGridLayout& grid, int row) {
    for (QPushButton* button : {form.Btn_OK, form.Btn_Cancel}) {
        button->setMinimumSize(75, 25);
        button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    buttons->addWidget(form.Btn_OK);
    buttons->addWidget(form.Btn_Cancel);
    // The row spans the columns the grid has at this moment, 2 once labels and fields are placed,
    // so it is added after them.
    grid.addLayout(buttons, row, 0, 1, grid.columnCount());
}

// The card number check of the dialogs; the first failure ends the action with its message.
void RequireGood(const QString& key) {
    // Lang takes a C string, hence the UTF-8 conversion of the key; an empty key is the pass
    // value.
    if (!key.isEmpty())
        ShowErrorAndAbort(Lang(key.toUtf8().constData()));
}

}  // namespace

// ---- TAccessCardInputForm ----

TAccessCardInputForm::TAccessCardInputForm(PageContext& context, QWidget* owner)
    : TBaseBoxForm(owner), m_context(context) {
    setObjectName("TAccessCardInputForm");
    Label_CardNo = MakeLabel(BKPanel, "Label_CardNo");
    Edit_CardNo = MakeCardEdit(BKPanel, "Edit_CardNo");
    Label_UserCode = MakeLabel(BKPanel, "Label_UserCode");
    CB_UserCode = new QComboBox(BKPanel);
    CB_UserCode->setObjectName("CB_UserCode");
    CB_UserCode->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The poll is a Qt child of the form; numbers it reports go to CardSwiped through the handler.
    ScanTimer = new CardReaderPoll(context, 200, this);
    ScanTimer->setObjectName("ScanTimer");
    ScanTimer->SetHandler([this](const QString& cardNo) { CardSwiped(cardNo); });

    auto* grid = new QGridLayout(BKPanel);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(10);
    grid->addWidget(Label_CardNo, 0, 0);
    grid->addWidget(Edit_CardNo, 0, 1);
    grid->addWidget(Label_UserCode, 1, 0);
    grid->addWidget(CB_UserCode, 1, 1);
    grid->setColumnStretch(1, 1);
    AddButtonRow(*this, *grid, 2);
    setTabOrder(Edit_CardNo, CB_UserCode);
    setTabOrder(CB_UserCode, Btn_OK);
    setTabOrder(Btn_OK, Btn_Cancel);

    // editingFinished fires on Return or focus loss, and that is when an over-long number gets
    // cut.
    connect(Edit_CardNo, &QLineEdit::editingFinished, this, [this] { Edit_CardNoExit(); });
}

void TAccessCardInputForm::ApplyLanguage() {
    TBaseBoxForm::ApplyLanguage();
    setWindowTitle(Lang("Title_InputCard"));
    Label_CardNo->setText(Lang("Label_CardNo"));
    Label_UserCode->setText(Lang("Label_UserCode"));
    // The user-code choices are rebuilt from the current device each time the language is applied.
    FillUserCodeChoices(*CB_UserCode, m_context.Device());
}

void TAccessCardInputForm::ClearCardNo() {
    Edit_CardNo->clear();
    Edit_CardNo->setFocus();
}

void TAccessCardInputForm::showEvent(QShowEvent* event) {
    TBaseBoxForm::showEvent(event);
    FormActivate();
}

void TAccessCardInputForm::FormActivate() {
    // A running poll is left as is, so showing the form again does not reset the reader; only a
    // stopped poll is reset and started.
    if (ScanTimer->IsRunning())
        return;
    ScanTimer->ResetCardScan();
    ScanTimer->Start();
}

void TAccessCardInputForm::Edit_CardNoExit() {
    // Only text longer than kCardNoLength is replaced by the cut of its trimmed form; shorter text
    // keeps its spaces until OnOk trims it.
    const QString text = Edit_CardNo->text().trimmed();
    if (text.size() > kCardNoLength)
        Edit_CardNo->setText(CutCardNo(text));
}

void TAccessCardInputForm::CardSwiped(const QString& cardNo) {
    // A swipe replaces any typed text and puts focus in the field.
    Edit_CardNo->setText(cardNo);
    Edit_CardNo->setFocus();
}

void TAccessCardInputForm::OnOk() {
    // No poll between the check and the add command.
    PollPause pause(*ScanTimer);
    // The form is accepted only when RunCommand returns true; the pause is held until OnOk
    // returns, so it also spans accept().
    const bool added = RunCommand([this] {
        // The link is checked first, so without a station the number is not even validated.
        CheckDeviceLinked(m_context.DeviceLinked());
        const QString cardNo = Edit_CardNo->text().trimmed();
        // The trimmed number is checked against the master cards recorded for the device before
        // anything is sent.
        RequireGood(CheckUserCardNo(cardNo, RecordMasterCards(m_context.Device())));
        {
            // The busy guard and wait cursor are scoped to the add call alone and end before the
            // info box appears.
            BusyGuard busy;
            WaitCursor cursor;
            AddSingleCard(m_context.Runner(), cardNo, ChosenUserCode(*CB_UserCode));
        }
        ShowInfoBox(Lang("APP_CardAddToDevice"));
    });
    if (added)
        accept();
}

// ---- TMCardSettingForm ----

TMCardSettingForm::TMCardSettingForm(PageContext& context, QWidget* owner,
                                     const MasterCards& masters)
    : TBaseBoxForm(owner), m_context(context) {
    setObjectName("TMCardSettingForm");
    Label_MCardAdd = MakeLabel(BKPanel, "Label_MCardAdd");
    Edit_CardAdd = MakeCardEdit(BKPanel, "Edit_CardAdd");
    Label_MCardDelete = MakeLabel(BKPanel, "Label_MCardDelete");
    Edit_CardDel = MakeCardEdit(BKPanel, "Edit_CardDel");
    // The fields start with the master cards passed in, so OK without edits writes them back
    // unchanged.
    Edit_CardAdd->setText(masters.add);
    Edit_CardDel->setText(masters.del);
    ScanTimer = new CardReaderPoll(context, 200, this);
    ScanTimer->setObjectName("ScanTimer");
    ScanTimer->SetHandler([this](const QString& cardNo) { CardSwiped(cardNo); });

    auto* grid = new QGridLayout(BKPanel);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(10);
    grid->addWidget(Label_MCardAdd, 0, 0);
    grid->addWidget(Edit_CardAdd, 0, 1);
    grid->addWidget(Label_MCardDelete, 1, 0);
    grid->addWidget(Edit_CardDel, 1, 1);
    grid->setColumnStretch(1, 1);
    AddButtonRow(*this, *grid, 2);
    setTabOrder(Edit_CardAdd, Edit_CardDel);
    setTabOrder(Edit_CardDel, Btn_OK);
    setTabOrder(Btn_OK, Btn_Cancel);
    // A card swiped first goes to the card for adding.
    Edit_CardAdd->setFocus();
}

void TMCardSettingForm::ApplyLanguage() {
    TBaseBoxForm::ApplyLanguage();
    setWindowTitle(Lang("Title_MCardSetting"));
    Label_MCardAdd->setText(Lang("Label_MCardAdd"));
    Label_MCardDelete->setText(Lang("Label_MCardDelete"));
}

void TMCardSettingForm::showEvent(QShowEvent* event) {
    TBaseBoxForm::showEvent(event);
    FormActivate();
}

void TMCardSettingForm::FormActivate() {
    // A running poll is left alone; only a stopped one is reset and started.
    if (ScanTimer->IsRunning())
        return;
    ScanTimer->ResetCardScan();
    ScanTimer->Start();
}

void TMCardSettingForm::CardSwiped(const QString& cardNo) {
    // Filling the add field moves focus on, so successive swipes fill add, then delete, and a
    // third replaces the delete field.
    if (Edit_CardAdd->hasFocus()) {
        Edit_CardAdd->setText(cardNo);
        Edit_CardDel->setFocus();
    } else if (Edit_CardDel->hasFocus()) {
        Edit_CardDel->setText(cardNo);
    }
    // Neither field focused: the card is dropped (the station has forgotten it all the same).
}

void TMCardSettingForm::OnOk() {
    // The pause lasts until OnOk returns, covering the command and accept().
    PollPause pause(*ScanTimer);
    const bool written = RunCommand([this] {
        // The link is checked before the fields are read or validated.
        CheckDeviceLinked(m_context.DeviceLinked());
        // An empty field is refused: the commands carry the card as a number.
        const QString add = Edit_CardAdd->text().trimmed();
        const QString del = Edit_CardDel->text().trimmed();
        // add is checked before del, so when both are bad only the add message is shown.
        RequireGood(CheckMasterCardNo(add, "APP_InputMCard_Add"));
        RequireGood(CheckMasterCardNo(del, "APP_InputMCard_Del"));
        {
            BusyGuard busy;
            WaitCursor cursor;
            // Both master cards go in one call, add first; the guard and cursor end before the
            // info box.
            SetMasterCards(m_context.Runner(), {add, del});
        }
        ShowInfoBox(Lang("APP_ManageCardAddSucc"));
    });
    // Only a successful write closes the form; an abort leaves the fields as entered.
    if (written)
        accept();
}
