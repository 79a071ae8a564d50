// The card view: a list of cards with the station's master cards, and in mode "Delete" the
// deletion of the selected cards from the station.

#include "cards/CardDialogs.h"
#include "cards/CardsCommon.h"
#include "lang/Failure.h"
#include "lang/LanguageTexts.h"
#include "ops/CardOps.h"
#include "ui/Abort.h"
#include "ui/OperationRuns.h"
#include "ui/PageContext.h"
#include "ui/StationCommand.h"
#include "ui/TextFit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Creates a named, empty label; captions get their text from ApplyLanguage, the value labels from
// SetMasterCards and UpdateCount.
QLabel* MakeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Creates a named button with a 90x25 floor; its caption comes from ApplyLanguage.
QPushButton* MakeButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(90, 25);
    return button;
}

}  // namespace

CardViewDialog::CardViewDialog(PageContext& context, QWidget* owner)
    : BaseBoxForm(owner), m_context(context) {
    setObjectName("CardViewForm");
    // The table has three columns and no rows until SetCardList; NoEditTriggers keeps cells
    // read-only, while the checkboxes of the selection column can still be toggled.
    m_accessGrid = new QTableWidget(0, 3, m_background);
    m_accessGrid->setObjectName("Grid_Access");
    m_accessGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_accessGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_accessGrid->verticalHeader()->setVisible(false);
    m_accessGrid->horizontalHeader()->setStretchLastSection(true);
    m_accessGrid->setColumnWidth(kColSelected, 70);
    m_accessGrid->setColumnWidth(kColCardNo, 137);
    m_accessGrid->setMinimumSize(380, 280);

    m_masterCardAddCaption = MakeLabel(m_background, "Label_MasterCard_Add");
    m_masterCardAddLabel = MakeLabel(m_background, "Label_MCardAdd");
    m_masterCardDeleteCaption = MakeLabel(m_background, "Label_MasterCard_Delete");
    m_masterCardDeleteLabel = MakeLabel(m_background, "Label_MCardDel");
    m_totalCardCountLabel = MakeLabel(m_background, "Label_TotalCardCount");
    m_cardCountLabel = MakeLabel(m_background, "Label_CardCount");
    m_deleteButton = MakeButton(m_background, "Btn_Delete");
    m_selectAllButton = MakeButton(m_background, "Btn_SelAll");
    m_deselectAllButton = MakeButton(m_background, "Btn_UnSelAll");

    // Each facts row holds a caption in column 0 and its value in column 1: the add master card,
    // the delete master card, the card count.
    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(8);
    facts->addWidget(m_masterCardAddCaption, 0, 0);
    facts->addWidget(m_masterCardAddLabel, 0, 1);
    facts->addWidget(m_masterCardDeleteCaption, 1, 0);
    facts->addWidget(m_masterCardDeleteLabel, 1, 1);
    facts->addWidget(m_totalCardCountLabel, 2, 0);
    facts->addWidget(m_cardCountLabel, 2, 1);
    facts->setColumnStretch(1, 1);

    for (QPushButton* button : {m_okButton, m_cancelButton}) {
        button->setMinimumSize(75, 25);
        button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_selectAllButton);
    buttons->addWidget(m_deselectAllButton);
    buttons->addWidget(m_deleteButton);
    // The selection and delete buttons sit on the left, the stretch between them pushes OK and
    // Cancel to the right.
    buttons->addStretch(1);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);

    auto* layout = new QVBoxLayout(m_background);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->addLayout(facts);
    // With stretch factor 1 the table takes any height the dialog gains, not the facts or the
    // buttons.
    layout->addWidget(m_accessGrid, 1);
    layout->addLayout(buttons);

    connect(m_deleteButton, &QPushButton::clicked, this, [this] { onDeleteClicked(); });
    connect(m_selectAllButton, &QPushButton::clicked, this, [this] { onSelectAllClicked(); });
    connect(m_deselectAllButton, &QPushButton::clicked, this, [this] { onDeselectAllClicked(); });
    // Starts in view mode: the delete controls and the selection column stay hidden until
    // SetDeleted(true).
    SetDeleted(false);
}

void CardViewDialog::ApplyLanguage() {
    BaseBoxForm::ApplyLanguage();
    setWindowTitle(Lang("Title_CardView"));
    m_masterCardAddCaption->setText(Lang("Label_MasterCard_Add"));
    m_masterCardDeleteCaption->setText(Lang("Label_MasterCard_Delete"));
    m_totalCardCountLabel->setText(Lang("Label_TotalCardCount"));
    m_deleteButton->setText(Lang("Btn_Delete"));
    m_selectAllButton->setText(Lang("Btn_SelAll"));
    m_deselectAllButton->setText(Lang("Btn_UnSelAll"));
    m_accessGrid->setHorizontalHeaderLabels(
        {Lang("Field_Selected"), Lang("Field_CardNo"), Lang("Field_UserCode")});
    // Header sections are fitted again after the labels change, with the widths the constructor
    // set.
    FitHeaderSection(*m_accessGrid->horizontalHeader(), kColSelected, 70);
    FitHeaderSection(*m_accessGrid->horizontalHeader(), kColCardNo, 137);
    // Checked after the base class has applied its texts, so the Close caption is set last.
    if (m_closeOnly)
        m_okButton->setText(Lang("APP_Close"));
    // The delete button's state is re-evaluated each time the texts are applied, as well as on
    // mode changes.
    UpdateDeleteButton();
}

void CardViewDialog::SetCardList(const CardList& cards) {
    // Clearing to zero rows first drops every old item, so each row gets fresh items; an empty
    // list leaves no rows and a count of 0.
    m_accessGrid->setRowCount(0);
    m_accessGrid->setRowCount(int(cards.size()));
    int row = 0;
    for (const CardItem& card : cards) {
        auto* selected = new QTableWidgetItem;
        // Checkable but not editable, and every row starts unchecked, so a new list never carries
        // over a selection.
        selected->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        selected->setCheckState(Qt::Unchecked);
        m_accessGrid->setItem(row, kColSelected, selected);
        auto* number = new QTableWidgetItem(card.CardNo());
        number->setTextAlignment(Qt::AlignCenter);
        m_accessGrid->setItem(row, kColCardNo, number);
        m_accessGrid->setItem(
            row, kColUserCode,
            new QTableWidgetItem(UserCodeText(m_context.Device(), card.UserCode())));
        ++row;
    }
    UpdateCount();
    if (row > 0)
        m_accessGrid->setCurrentCell(0, kColCardNo);
}

void CardViewDialog::SetMasterCards(const QString& add, const QString& del) {
    m_masterCardAddLabel->setText(add);
    m_masterCardDeleteLabel->setText(del);
}

// One flag drives the delete buttons and the selection column together: false hides them, true
// shows them.
void CardViewDialog::SetDeleted(bool deleted) {
    m_deleted = deleted;
    m_deleteButton->setVisible(deleted);
    m_selectAllButton->setVisible(deleted);
    m_deselectAllButton->setVisible(deleted);
    m_accessGrid->setColumnHidden(kColSelected, !deleted);
    UpdateDeleteButton();
}

// m_closeOnly lets ApplyLanguage put the Close caption back; with Cancel hidden, OK is the one
// button left.
void CardViewDialog::SetCloseOnly() {
    m_closeOnly = true;
    m_okButton->setText(Lang("APP_Close"));
    m_cancelButton->setVisible(false);
}

QStringList CardViewDialog::CardNos() const {
    QStringList numbers;
    // Reads the number column of every row from top to bottom; after deletions only the remaining
    // rows are listed.
    for (int row = 0; row < m_accessGrid->rowCount(); ++row)
        numbers << m_accessGrid->item(row, kColCardNo)->text();
    return numbers;
}

void CardViewDialog::UpdateCount() {
    m_cardCountLabel->setText(QString::number(m_accessGrid->rowCount()));
}

void CardViewDialog::UpdateDeleteButton() {
    // Deleting talks to the station: not without one.
    EnableForStation(m_deleteButton, m_context.DeviceLinked());
}

void CardViewDialog::SelectAll(bool selected) {
    // Applies to every row; the current cell then returns to the first row's number when there is
    // one.
    for (int row = 0; row < m_accessGrid->rowCount(); ++row)
        m_accessGrid->item(row, kColSelected)->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
    if (m_accessGrid->rowCount() > 0)
        m_accessGrid->setCurrentCell(0, kColCardNo);
}

void CardViewDialog::onDeleteClicked() {
    int deleted = 0;
    std::exception_ptr stopped;
    StationCommand deletion;
    // The count is taken when prepare runs, so the question is built from the rows checked at that
    // moment, e.g. 3 checked rows give a question carrying 3.
    deletion.prepare = [this] {
        const int selected = SelectedCount();
        // Nothing selected: nothing to ask about (the finish says so).
        if (selected > 0 &&
            !ConfirmDestructive(LangNumber("APP_ConfirmDeleteStationCards", selected)))
            SilentAbort();
    };
    // The count lands in deleted, so the record text and the finish read the same number.
    deletion.operation = [&] { deleted = DeleteSelectedCards(stopped); };
    // The record gets a text lambda reading deleted and the address of stopped, which
    // DeleteSelectedCards fills when the walk breaks off.
    deletion.record = CardChangeRun(
        OperationKind::CardsDelete, [&] { return QStringLiteral("%1 cards deleted").arg(deleted); },
        &stopped);
    deletion.finish = [&] {
        // deleted > 0 picks APP_DeleteComplete; 0 picks APP_NoSelectedCard.
        ShowInfoBox(Lang(deleted > 0 ? "APP_DeleteComplete" : "APP_NoSelectedCard"));
        if (m_accessGrid->rowCount() > 0)
            m_accessGrid->setCurrentCell(0, kColCardNo);
    };
    RunStationCommand(m_context, deletion);
}

int CardViewDialog::SelectedCount() const {
    int selected = 0;
    for (int row = 0; row < m_accessGrid->rowCount(); ++row)
        selected += m_accessGrid->item(row, kColSelected)->checkState() == Qt::Checked;
    return selected;
}

int CardViewDialog::DeleteSelectedCards(std::exception_ptr& stopped) {
    // Counted before the walk, so an error message can still give the original total.
    const int selected = SelectedCount();
    int deleted = 0;
    try {
        // The walk goes bottom-up so removeRow never shifts a row still to visit: with rows 1 and
        // 3 checked, row 3 goes first and row 1 keeps its index.
        for (int row = m_accessGrid->rowCount() - 1; row >= 0; --row) {
            if (m_accessGrid->item(row, kColSelected)->checkState() != Qt::Checked)
                continue;
            DeleteCardFromDevice(m_context.Runner(), m_context.DeviceLinked(),
                                 m_accessGrid->item(row, kColCardNo)->text());
            // A row leaves the table only after its station call returned, and the count label
            // follows at once, so a later failure leaves both matching what was deleted.
            m_accessGrid->removeRow(row);
            ++deleted;
            UpdateCount();
        }
    } catch (const Failure& failure) {
        // The Failure is kept in stopped before the abort, where the record given that address can
        // see it.
        stopped = std::current_exception();
        // With 5 selected and a failure on the third, 2 were deleted and the text ends with "(2 of
        // 5 selected cards were deleted.)".
        QString text = failure.Text();
        // The walk stopped part-way: say what was done.
        if (deleted > 0)
            text += QStringLiteral(" (%1 of %2 selected cards were deleted.)")
                        .arg(deleted)
                        .arg(selected);
        UpdateCount();
        ShowErrorAndAbort(text);
    }
    // With nothing checked the loop skips every row and 0 is returned.
    return deleted;
}
