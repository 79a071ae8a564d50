// The card view: a list of cards with the station's master cards, and in mode "Delete" the
// deletion of the selected cards from the station.

#include "Abort.h"
#include "BusyGuard.h"
#include "CardDialogs.h"
#include "CardOps.h"
#include "CardsCommon.h"
#include "Failure.h"
#include "LanguageTexts.h"
#include "PageContext.h"
#include "TextFit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Creates a named, empty label; captions get text from ApplyLanguage, value labels from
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

TCardViewForm::TCardViewForm(PageContext& context, QWidget* owner)
    : TBaseBoxForm(owner), m_context(context) {
    setObjectName("TCardViewForm");
    // Three columns and no rows until SetCardList; cells are read-only, while checkboxes of the
    // selection column can still be toggled.
    Grid_Access = new QTableWidget(0, 3, BKPanel);
    Grid_Access->setObjectName("Grid_Access");
    Grid_Access->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Access->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Access->verticalHeader()->setVisible(false);
    Grid_Access->horizontalHeader()->setStretchLastSection(true);
    Grid_Access->setColumnWidth(kColSelected, 70);
    Grid_Access->setColumnWidth(kColCardNo, 137);
    Grid_Access->setMinimumSize(380, 280);

    Label_MasterCard_Add = MakeLabel(BKPanel, "Label_MasterCard_Add");
    Label_MCardAdd = MakeLabel(BKPanel, "Label_MCardAdd");
    Label_MasterCard_Delete = MakeLabel(BKPanel, "Label_MasterCard_Delete");
    Label_MCardDel = MakeLabel(BKPanel, "Label_MCardDel");
    Label_TotalCardCount = MakeLabel(BKPanel, "Label_TotalCardCount");
    Label_CardCount = MakeLabel(BKPanel, "Label_CardCount");
    Btn_Delete = MakeButton(BKPanel, "Btn_Delete");
    Btn_SelAll = MakeButton(BKPanel, "Btn_SelAll");
    Btn_UnSelAll = MakeButton(BKPanel, "Btn_UnSelAll");

    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(8);
    facts->addWidget(Label_MasterCard_Add, 0, 0);
    facts->addWidget(Label_MCardAdd, 0, 1);
    facts->addWidget(Label_MasterCard_Delete, 1, 0);
    facts->addWidget(Label_MCardDel, 1, 1);
    facts->addWidget(Label_TotalCardCount, 2, 0);
    facts->addWidget(Label_CardCount, 2, 1);
    facts->setColumnStretch(1, 1);

    for (QPushButton* button : {Btn_OK, Btn_Cancel}) {
        button->setMinimumSize(75, 25);
        button->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Btn_SelAll);
    buttons->addWidget(Btn_UnSelAll);
    buttons->addWidget(Btn_Delete);
    buttons->addStretch(1);
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);

    auto* layout = new QVBoxLayout(BKPanel);
    layout->setContentsMargins(12, 12, 12, 10);
    layout->addLayout(facts);
    // With stretch factor 1 the table takes any height the form gains.
    layout->addWidget(Grid_Access, 1);
    layout->addLayout(buttons);

    connect(Btn_Delete, &QPushButton::clicked, this, [this] { Btn_DeleteClick(); });
    connect(Btn_SelAll, &QPushButton::clicked, this, [this] { Btn_SelAllClick(); });
    connect(Btn_UnSelAll, &QPushButton::clicked, this, [this] { Btn_UnSelAllClick(); });
    // Starts in view mode: delete controls and the selection column stay hidden until
    // SetDeleted(true).
    SetDeleted(false);
}

void TCardViewForm::ApplyLanguage() {
    TBaseBoxForm::ApplyLanguage();
    setWindowTitle(Lang("Title_CardView"));
    Label_MasterCard_Add->setText(Lang("Label_MasterCard_Add"));
    Label_MasterCard_Delete->setText(Lang("Label_MasterCard_Delete"));
    Label_TotalCardCount->setText(Lang("Label_TotalCardCount"));
    Btn_Delete->setText(Lang("Btn_Delete"));
    Btn_SelAll->setText(Lang("Btn_SelAll"));
    Btn_UnSelAll->setText(Lang("Btn_UnSelAll"));
    Grid_Access->setHorizontalHeaderLabels(
        {Lang("Field_Selected"), Lang("Field_CardNo"), Lang("Field_UserCode")});
    FitHeaderSection(*Grid_Access->horizontalHeader(), kColSelected, 70);
    FitHeaderSection(*Grid_Access->horizontalHeader(), kColCardNo, 137);
    // Checked after the base class has applied its texts, so the Close caption is set last.
    if (m_closeOnly)
        Btn_OK->setText(Lang("APP_Close"));
    UpdateDeleteButton();
}

void TCardViewForm::SetCardList(const TCardList& cards) {
    // Clearing to zero rows drops every old item; an empty list leaves no rows, a count of 0 and
    // no current cell.
    Grid_Access->setRowCount(0);
    Grid_Access->setRowCount(int(cards.size()));
    int row = 0;
    for (const TCardItem& card : cards) {
        auto* selected = new QTableWidgetItem;
        // Checkable but not editable, and every row starts unchecked, so no selection carries over
        // to a new list.
        selected->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        selected->setCheckState(Qt::Unchecked);
        Grid_Access->setItem(row, kColSelected, selected);
        auto* number = new QTableWidgetItem(card.CardNo());
        number->setTextAlignment(Qt::AlignCenter);
        Grid_Access->setItem(row, kColCardNo, number);
        Grid_Access->setItem(
            row, kColUserCode,
            new QTableWidgetItem(UserCodeText(m_context.Device(), card.UserCode())));
        ++row;
    }
    UpdateCount();
    if (row > 0)
        Grid_Access->setCurrentCell(0, kColCardNo);
}

void TCardViewForm::SetMasterCards(const QString& add, const QString& del) {
    Label_MCardAdd->setText(add);
    Label_MCardDel->setText(del);
}

// One flag shows or hides the delete buttons and the selection column together.
void TCardViewForm::SetDeleted(bool deleted) {
    m_deleted = deleted;
    Btn_Delete->setVisible(deleted);
    Btn_SelAll->setVisible(deleted);
    Btn_UnSelAll->setVisible(deleted);
    Grid_Access->setColumnHidden(kColSelected, !deleted);
    UpdateDeleteButton();
}

// m_closeOnly lets ApplyLanguage put the Close caption back; with Cancel hidden, OK is the one
// button left.
void TCardViewForm::SetCloseOnly() {
    m_closeOnly = true;
    Btn_OK->setText(Lang("APP_Close"));
    Btn_Cancel->setVisible(false);
}

// Reads the number column of every row from top to bottom; after deletions only the remaining rows
// are listed.
QStringList TCardViewForm::CardNos() const {
    QStringList numbers;
    for (int row = 0; row < Grid_Access->rowCount(); ++row)
        numbers << Grid_Access->item(row, kColCardNo)->text();
    return numbers;
}

void TCardViewForm::UpdateCount() {
    Label_CardCount->setText(QString::number(Grid_Access->rowCount()));
}

void TCardViewForm::UpdateDeleteButton() {
    // Deleting talks to the station: not without one.
    const bool linked = m_context.DeviceLinked();
    // Without a link the button is disabled and its tooltip shows the APP_DeviceOnlineError text;
    // with one, the tooltip is cleared.
    Btn_Delete->setEnabled(linked);
    Btn_Delete->setToolTip(linked ? QString() : Lang("APP_DeviceOnlineError"));
}

void TCardViewForm::SelectAll(bool selected) {
    // Applies to every row; the current cell then returns to the first row's number when there is
    // one.
    for (int row = 0; row < Grid_Access->rowCount(); ++row)
        Grid_Access->item(row, kColSelected)->setCheckState(selected ? Qt::Checked : Qt::Unchecked);
    if (Grid_Access->rowCount() > 0)
        Grid_Access->setCurrentCell(0, kColCardNo);
}

void TCardViewForm::Btn_DeleteClick() {
    RunCommand([this] {
        // The question comes before the link check and the count; No returns quietly, and with no
        // row checked the walk deletes nothing and the box shows APP_NoSelectedCard.
        if (!ConfirmYesNo(Lang("APP_ConfirmDeleteCards")))
            return;
        // Without a station nothing can be deleted, so no row may go from the list.
        CheckDeviceLinked(m_context.DeviceLinked());
        // Counted before the walk so a partial failure can report the original total.
        int selected = 0;
        for (int row = 0; row < Grid_Access->rowCount(); ++row)
            selected += Grid_Access->item(row, kColSelected)->checkState() == Qt::Checked;
        int deleted = 0;
        {
            // The busy guard and wait cursor cover the deletion walk and end before the info box.
            BusyGuard busy;
            WaitCursor cursor;
            try {
                // The walk goes bottom-up so removeRow never shifts a row still to visit: with
                // rows 1 and 3 checked, row 3 goes first and row 1 keeps its index.
                for (int row = Grid_Access->rowCount() - 1; row >= 0; --row) {
                    if (Grid_Access->item(row, kColSelected)->checkState() != Qt::Checked)
                        continue;
                    DeleteCardFromDevice(m_context.Runner(), m_context.DeviceLinked(),
                                         Grid_Access->item(row, kColCardNo)->text());
                    // A row leaves the table only after its station call returned, and the count
                    // label follows at once.
                    Grid_Access->removeRow(row);
                    ++deleted;
                    UpdateCount();
                }
            } catch (const Failure& failure) {
                // Only Failure is caught; with 5 selected and a failure on the third, the text
                // ends with "(2 of 5 selected cards were deleted.)".
                QString text = failure.Text();
                // The walk stopped part-way: say what was done.
                if (deleted > 0)
                    text += QStringLiteral(" (%1 of %2 selected cards were deleted.)")
                                .arg(deleted)
                                .arg(selected);
                UpdateCount();
                ShowErrorAndAbort(text);
            }
        }
        // deleted > 0 picks APP_DeleteComplete; 0 picks APP_NoSelectedCard.
        ShowInfoBox(Lang(deleted > 0 ? "APP_DeleteComplete" : "APP_NoSelectedCard"));
        if (Grid_Access->rowCount() > 0)
            Grid_Access->setCurrentCell(0, kColCardNo);
    });
}
