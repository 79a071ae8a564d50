// The input dialog and the master card dialog.

#include "cards/CardDialogs.h"
#include "cards/CardsCommon.h"
#include "lang/LanguageTexts.h"
#include "ops/CardOps.h"
#include "ui/Abort.h"
#include "ui/OperationRuns.h"
#include "ui/PageContext.h"
#include "ui/StationCommand.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Creates a named card number field on parent; the 160-pixel minimum width stops the grid column
// from squeezing it below that.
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
void AddButtonRow(BaseBoxForm& form, QGridLayout& grid, int row) {
    for (QPushButton* button : {form.m_okButton, form.m_cancelButton}) {
        button->setMinimumSize(75, 25);
        button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    buttons->addWidget(form.m_okButton);
    buttons->addWidget(form.m_cancelButton);
    // The row spans every column the grid has at this moment, so it must be added after the
    // fields: with labels in column 0 and inputs in column 1, columnCount() is 2 and the row
    // covers both.
    grid.addLayout(buttons, row, 0, 1, grid.columnCount());
}

// The card number check of the dialogs; the first failure ends the action with its message.
void RequireGood(const QString& key) {
    // An empty key is the pass value of the checks; any other value is a language key, converted
    // to UTF-8 because Lang takes a C string.
    if (!key.isEmpty())
        ShowErrorAndAbort(Lang(key.toUtf8().constData()));
}

}  // namespace

// ---- CardInputDialog ----

CardInputDialog::CardInputDialog(PageContext& context, QWidget* owner)
    : BaseBoxForm(owner), m_context(context) {
    setObjectName("CardInputForm");
    m_cardNoLabel = MakeLabel(m_background, "Label_CardNo");
    m_cardNoEdit = MakeCardEdit(m_background, "Edit_CardNo");
    m_userCodeLabel = MakeLabel(m_background, "Label_UserCode");
    m_userCodeCombo = new QComboBox(m_background);
    m_userCodeCombo->setObjectName("CB_UserCode");
    m_userCodeCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The poll has the dialog as its Qt parent, so the dialog owns it; card numbers it reports
    // reach CardSwiped through the handler set below.
    m_scanTimer = new CardReaderPoll(context, 200, this);
    m_scanTimer->setObjectName("ScanTimer");
    m_scanTimer->SetHandler([this](const QString& cardNo) { CardSwiped(cardNo); });

    auto* grid = new QGridLayout(m_background);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(10);
    grid->addWidget(m_cardNoLabel, 0, 0);
    grid->addWidget(m_cardNoEdit, 0, 1);
    grid->addWidget(m_userCodeLabel, 1, 0);
    grid->addWidget(m_userCodeCombo, 1, 1);
    grid->setColumnStretch(1, 1);
    AddButtonRow(*this, *grid, 2);
    setTabOrder(m_cardNoEdit, m_userCodeCombo);
    setTabOrder(m_userCodeCombo, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);

    // editingFinished fires on Return or when the field loses focus, and that is when an over-long
    // typed number gets cut.
    connect(m_cardNoEdit, &QLineEdit::editingFinished, this, [this] { onCardNoEditingFinished(); });
}

void CardInputDialog::ApplyLanguage() {
    BaseBoxForm::ApplyLanguage();
    setWindowTitle(Lang("Title_InputCard"));
    m_cardNoLabel->setText(Lang("Label_CardNo"));
    m_userCodeLabel->setText(Lang("Label_UserCode"));
    // The user-code choices are rebuilt from the current device each time the texts are applied,
    // not only once at construction.
    FillUserCodeChoices(*m_userCodeCombo, m_context.Device());
}

void CardInputDialog::ClearCardNo() {
    m_cardNoEdit->clear();
    m_cardNoEdit->setFocus();
}

void CardInputDialog::showEvent(QShowEvent* event) {
    BaseBoxForm::showEvent(event);
    onShown();
}

void CardInputDialog::hideEvent(QHideEvent* event) {
    // No poll while the dialog is away: a swipe then stays at the station until the reset of
    // the next showing.
    m_scanTimer->Stop();
    BaseBoxForm::hideEvent(event);
}

void CardInputDialog::onShown() {
    // Stop, reset, start in this order: the reset runs while no poll is active, whatever state the
    // last showing left the poll in.
    m_scanTimer->Stop();
    m_scanTimer->ResetCardScan();
    m_scanTimer->Start();
}

void CardInputDialog::onCardNoEditingFinished() {
    // Only text longer than kCardNoLength is replaced, by the cut of its trimmed form; shorter
    // text, empty included, stays as typed, spaces and all, and AddTypedCard trims it.
    const QString text = m_cardNoEdit->text().trimmed();
    if (text.size() > kCardNoLength)
        m_cardNoEdit->setText(CutCardNo(text));
}

void CardInputDialog::CardSwiped(const QString& cardNo) {
    m_cardNoEdit->setText(cardNo);
    m_cardNoEdit->setFocus();
}

void CardInputDialog::OnOk() {
    bool added = false;
    {
        // No poll between the check and the add command, nor during the success box.
        PollPause pause(*m_scanTimer);
        // The pause is released when this block closes, before accept() runs, so hideEvent's Stop
        // comes after the pause has ended.
        added = AddTypedCard();
    }
    // Hidden, the dialog polls no more; its next showing resets the reader.
    if (added)
        accept();
}

bool CardInputDialog::AddTypedCard() {
    const QString cardNo = m_cardNoEdit->text().trimmed();
    const QString userCode = ChosenUserCode(*m_userCodeCombo);
    StationCommand add;
    // Both lambdas capture cardNo and userCode by reference, which holds because RunStationCommand
    // runs them before this function returns.
    add.prepare = [&] {
        // The number is checked against the master cards recorded for the device before
        // CheckCardOnStation talks to the station.
        RequireGood(CheckUserCardNo(cardNo, RecordMasterCards(m_context.Device())));
        CheckCardOnStation(cardNo, userCode);
    };
    add.operation = [&] {
        AddSingleCard(m_context.Runner(), cardNo, userCode);
        CardAdded(cardNo, userCode);
    };
    add.successKey = "APP_CardAddToDevice";
    add.record = CardChangeRun(OperationKind::CardsAdd, [&] {
        return QStringLiteral("card %1 added with user code %2").arg(cardNo, userCode);
    });
    return RunStationCommand(m_context, add);
}

void CardInputDialog::CheckCardOnStation(const QString& cardNo, const QString& userCode) {
    {
        const PageOperation exchange(m_context);
        // The station list is cached in m_stationCards and reread only when none is cached or its
        // size differs from the count the station reports: cache 12, station 13 means a full
        // reread; cache 12, station 12 reuses the cache, even if one card was swapped for another.
        const int held = ReadStationCardCount(m_context.Runner());
        if (!m_stationCards || int(m_stationCards->size()) != held) {
            const auto read = ReadDeviceCardList(m_context.Runner(), m_context.Progress());
            // A failed read caches an empty list: the lookup then finds no holder and the add goes
            // on, and since size 0 differs from any nonzero count, the next check reads again.
            m_stationCards = read ? read->cards : CardList();
        }
    }
    const std::optional<QString> holder = UserCodeOfCard(*m_stationCards, cardNo);
    if (!holder)
        return;
    if (*holder == userCode)
        ShowErrorAndAbort(Lang("APP_AlreadyExistsCardNo"));
    QString question = Lang("APP_CardHeldByOtherUser");
    // FormatLangText is applied once per value, in this order: card number, the current holder's
    // code, the chosen code.
    for (const QString& value : {cardNo, UserCodeInText(m_context.Device(), *holder),
                                 UserCodeInText(m_context.Device(), userCode)})
        question = FormatLangText(question, value);
    // Declining aborts without a message; confirming goes on to the add.
    if (!ConfirmDestructive(question))
        SilentAbort();
}

void CardInputDialog::CardAdded(const QString& cardNo, const QString& userCode) {
    if (!m_stationCards)
        return;
    // An entry with this number gets the new user code, the case of a card moved to another user;
    // otherwise an item is appended, so the cache grows by one and the next size check can reuse
    // it.
    for (CardItem& card : *m_stationCards) {
        if (card.CardNo() == cardNo) {
            card.SetUserCode(userCode);
            return;
        }
    }
    m_stationCards->emplace_back(userCode, cardNo);
}

// ---- MasterCardDialog ----

MasterCardDialog::MasterCardDialog(PageContext& context, QWidget* owner,
                                     const MasterCards& masters)
    : BaseBoxForm(owner), m_context(context) {
    setObjectName("MasterCardForm");
    m_masterCardAddLabel = MakeLabel(m_background, "Label_MCardAdd");
    m_cardAddEdit = MakeCardEdit(m_background, "Edit_CardAdd");
    m_masterCardDeleteLabel = MakeLabel(m_background, "Label_MCardDelete");
    m_cardDelEdit = MakeCardEdit(m_background, "Edit_CardDel");
    // The fields start with the master cards passed in, so OK without edits writes them back
    // unchanged.
    m_cardAddEdit->setText(masters.add);
    m_cardDelEdit->setText(masters.del);
    m_scanTimer = new CardReaderPoll(context, 200, this);
    m_scanTimer->setObjectName("ScanTimer");
    m_scanTimer->SetHandler([this](const QString& cardNo) { CardSwiped(cardNo); });

    auto* grid = new QGridLayout(m_background);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(10);
    grid->addWidget(m_masterCardAddLabel, 0, 0);
    grid->addWidget(m_cardAddEdit, 0, 1);
    grid->addWidget(m_masterCardDeleteLabel, 1, 0);
    grid->addWidget(m_cardDelEdit, 1, 1);
    grid->setColumnStretch(1, 1);
    AddButtonRow(*this, *grid, 2);
    setTabOrder(m_cardAddEdit, m_cardDelEdit);
    setTabOrder(m_cardDelEdit, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    // A card swiped first goes to the card for adding.
    m_cardAddEdit->setFocus();
}

void MasterCardDialog::ApplyLanguage() {
    BaseBoxForm::ApplyLanguage();
    setWindowTitle(Lang("Title_MCardSetting"));
    m_masterCardAddLabel->setText(Lang("Label_MCardAdd"));
    m_masterCardDeleteLabel->setText(Lang("Label_MCardDelete"));
}

void MasterCardDialog::showEvent(QShowEvent* event) {
    BaseBoxForm::showEvent(event);
    onShown();
}

void MasterCardDialog::onShown() {
    // A poll already running is left as is; only a stopped poll is reset and then started.
    if (m_scanTimer->IsRunning())
        return;
    m_scanTimer->ResetCardScan();
    m_scanTimer->Start();
}

void MasterCardDialog::CardSwiped(const QString& cardNo) {
    // Filling the add field moves focus on, so successive swipes fill add, then delete, and a
    // third replaces the delete field.
    if (m_cardAddEdit->hasFocus()) {
        m_cardAddEdit->setText(cardNo);
        m_cardDelEdit->setFocus();
    } else if (m_cardDelEdit->hasFocus()) {
        m_cardDelEdit->setText(cardNo);
    }
    // Neither field focused: the card is dropped (the station has forgotten it all the same).
}

void MasterCardDialog::OnOk() {
    // The pause lasts until OnOk returns, so it also spans accept().
    PollPause pause(*m_scanTimer);
    const QString add = m_cardAddEdit->text().trimmed();
    const QString del = m_cardDelEdit->text().trimmed();
    StationCommand write;
    write.prepare = [&] {
        // An empty field is refused: the commands carry the card as a number.
        RequireGood(CheckMasterCardNo(add, "APP_InputMCard_Add"));
        RequireGood(CheckMasterCardNo(del, "APP_InputMCard_Del"));
    };
    write.operation = [&] { SetMasterCards(m_context.Runner(), {add, del}); };
    write.successKey = "APP_ManageCardAddSucc";
    write.record = CardChangeRun(OperationKind::CardsMasters,
                                 [] { return QStringLiteral("master cards set"); });
    const bool written = RunStationCommand(m_context, write);
    // Only a written pair closes the dialog; any other outcome leaves the fields as entered.
    if (written)
        accept();
}
