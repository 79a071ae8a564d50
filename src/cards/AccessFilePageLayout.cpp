// The controls of the File Operation sub-page and where they sit: the current file and the
// card count on top, the card grid with the buttons beside it, the quick scan input below.

#include "cards/AccessFilePage.h"
#include "cards/CardGridModel.h"
#include "cards/CardsCommon.h"
#include "ui/PageContext.h"
#include "ui/PageWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Creates every widget of the sub-page, lays them out and connects them. The grid is bound to
// m_model here, so the model must exist before this runs.
void AccessFilePage::BuildLayout() {
    m_currentFileNameCaption = MakeCaption(this, "Label_PCurrFileName");
    m_currentAccessFileLabel = MakeValueField(this, "Label_CurrentAccessFile");
    // An Ignored horizontal policy drops the label's width hint, so a long file path is cut off
    // rather than widening the top row and the window.
    m_currentAccessFileLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_totalCardCountCaption = MakeCaption(this, "Label_PTotalCardCount");
    m_cardCountLabel = MakeValueField(this, "Label_CardCount");
    // Keeps the count readable when the stretching file label takes the rest of the row.
    m_cardCountLabel->setMinimumWidth(60);

    m_cardListGroup = new QGroupBox(this);
    m_cardListGroup->setObjectName("GB_CardList");
    m_accessGrid = new QTableView(m_cardListGroup);
    m_accessGrid->setObjectName("Grid_Access");
    m_accessGrid->setModel(m_model);
    m_accessGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_accessGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing into a selected cell start an edit straight away, besides
    // double-click and the edit key.
    m_accessGrid->setEditTriggers(QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    // The lambda reads m_context.Device() each time an editor is built, so the combo's flat texts
    // follow the current device record. The delegate is parented to the grid and is deleted with
    // it.
    m_accessGrid->setItemDelegateForColumn(
        CardGridModel::kColUserCode,
        new UserCodeDelegate(
            [this](const QString& code) { return UserCodeText(m_context.Device(), code); },
            m_accessGrid));
    // Rows are a fixed 22 pixels high. The last column (Owner) takes the width left over after the
    // two fixed widths below.
    m_accessGrid->verticalHeader()->setDefaultSectionSize(22);
    m_accessGrid->horizontalHeader()->setStretchLastSection(true);
    m_accessGrid->setColumnWidth(CardGridModel::kColUserCode, 150);
    m_accessGrid->setColumnWidth(CardGridModel::kColCardNo, 100);

    // Every button goes through MakePageButton with width 130, so both button columns line up
    // beside the grid.
    auto makeButton = [this](const char* name) { return MakePageButton(this, name, 130); };
    m_newAccessFileButton = makeButton("Btn_NewAccessFile");
    m_openAccessFileButton = makeButton("Btn_OpenAccessFile");
    m_saveAccessFileButton = makeButton("Btn_SaveAccessFile");
    m_saveAsAccessFileButton = makeButton("Btn_SaveAsAccessFile");
    m_importFromDeviceButton = makeButton("Btn_Importfromdevice");
    m_importFromFileButton = makeButton("Btn_ImportfromFile");
    m_importCardCsvButton = makeButton("Btn_ImportCardCsv");
    m_exportCardCsvButton = makeButton("Btn_ExportCardCsv");
    m_accessFileAddButton = makeButton("Btn_AccessFileAdd");
    m_accessFileDeleteButton = makeButton("Btn_AccessFileDelete");
    m_clearFileCardButton = makeButton("Btn_ClearFileCard");
    m_downloadFileButton = makeButton("Btn_DownloadFile");
    m_compareCardsButton = makeButton("Btn_CompareCards");
    m_syncCardsButton = makeButton("Btn_SyncCards");

    m_quickScanInputCaption = MakeCaption(this, "Label_PQuickScanInput");
    m_cardNoCaption = MakeCaption(this, "Label_PCardNo");
    m_quickCardNoEdit = new QLineEdit(this);
    m_quickCardNoEdit->setObjectName("Edit_QuickCardNo");
    m_quickCardNoEdit->setMinimumWidth(100);
    m_userCodeCaption = MakeCaption(this, "Label_PUserCode");
    m_quickUserCodeCombo = new QComboBox(this);
    m_quickUserCodeCombo->setObjectName("CB_QuickUserCode");
    m_quickUserCodeCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_quickUserCodeCombo->setMinimumContentsLength(4);
    m_scanFromDeviceCheck = new QCheckBox(this);
    m_scanFromDeviceCheck->setObjectName("Chk_ScanFromDevice");

    // Top: the current file, the card count.
    auto* top = new QHBoxLayout;
    top->addWidget(m_currentFileNameCaption);
    top->addWidget(m_currentAccessFileLabel, 1);
    top->addSpacing(12);
    top->addWidget(m_totalCardCountCaption);
    top->addWidget(m_cardCountLabel);

    // The buttons beside the grid, two to a row: file, merges, rows, the download.
    auto* buttons = new QGridLayout;
    buttons->setSpacing(6);
    // The pairs fill rows top-down, and the loop below inserts a gap row after the 2nd and 4th
    // pair. Reordering or adding a pair moves the gaps with it.
    QPushButton* const grid[][2] = {
        {m_newAccessFileButton, m_openAccessFileButton},    {m_saveAccessFileButton, m_saveAsAccessFileButton},
        {m_importFromDeviceButton, m_importFromFileButton}, {m_importCardCsvButton, m_exportCardCsvButton},
        {m_accessFileAddButton, m_accessFileDeleteButton},
    };
    // Trace: the pairs land on rows 0, 1, 3, 5 and 6, with gaps on rows 2 and 4. row leaves the
    // loop at 7.
    int row = 0;
    for (const auto& pair : grid) {
        buttons->addWidget(pair[0], row, 0);
        buttons->addWidget(pair[1], row, 1);
        ++row;
        if (row == 2 || row == 4)
            buttons->setRowMinimumHeight(row++, 8);
    }
    // Clear goes on row 7 with no gap after Add/Delete. The gap is row 8, Download spans both
    // columns on row 9, and Compare/Sync sit on row 10.
    buttons->addWidget(m_clearFileCardButton, row++, 0);
    buttons->setRowMinimumHeight(row++, 8);
    buttons->addWidget(m_downloadFileButton, row++, 0, 1, 2);
    buttons->addWidget(m_compareCardsButton, row, 0);
    buttons->addWidget(m_syncCardsButton, row++, 1);
    // The empty row 11 absorbs extra height, so the buttons stay packed at the top beside a tall
    // grid.
    buttons->setRowStretch(row, 1);

    // The grid has stretch 1 and the button block has none, so widening the window widens only the
    // grid.
    auto* cards = new QHBoxLayout(m_cardListGroup);
    cards->addWidget(m_accessGrid, 1);
    cards->addLayout(buttons);

    auto* scan = new QHBoxLayout;
    scan->addWidget(m_quickScanInputCaption);
    scan->addSpacing(8);
    scan->addWidget(m_cardNoCaption);
    // The card number edit and the user code combo both have stretch 1, so they share the spare
    // width equally.
    scan->addWidget(m_quickCardNoEdit, 1);
    scan->addWidget(m_userCodeCaption);
    scan->addWidget(m_quickUserCodeCombo, 1);
    scan->addWidget(m_scanFromDeviceCheck);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top);
    // Only the card list group stretches vertically. The top row and the scan row keep their
    // natural height.
    layout->addWidget(m_cardListGroup, 1);
    layout->addLayout(scan);

    // Maps each button to its slot. A button with no entry here is shown but does nothing when
    // clicked.
    const std::pair<QPushButton*, void (AccessFilePage::*)()> handlers[] = {
        {m_newAccessFileButton, &AccessFilePage::onNewAccessFileClicked},
        {m_openAccessFileButton, &AccessFilePage::onOpenAccessFileClicked},
        {m_saveAccessFileButton, &AccessFilePage::onSaveAccessFileClicked},
        {m_saveAsAccessFileButton, &AccessFilePage::onSaveAsAccessFileClicked},
        {m_importFromDeviceButton, &AccessFilePage::onImportFromDeviceClicked},
        {m_importFromFileButton, &AccessFilePage::onImportFromFileClicked},
        {m_importCardCsvButton, &AccessFilePage::onImportCardCsvClicked},
        {m_exportCardCsvButton, &AccessFilePage::onExportCardCsvClicked},
        {m_accessFileAddButton, &AccessFilePage::onAccessFileAddClicked},
        {m_accessFileDeleteButton, &AccessFilePage::onAccessFileDeleteClicked},
        {m_clearFileCardButton, &AccessFilePage::onClearFileCardClicked},
        {m_downloadFileButton, &AccessFilePage::onDownloadFileClicked},
        {m_compareCardsButton, &AccessFilePage::onCompareCardsClicked},
        {m_syncCardsButton, &AccessFilePage::onSyncCardsClicked},
    };
    for (const auto& [button, handler] : handlers)
        connect(button, &QPushButton::clicked, this, handler);
    // Return in the card number edit triggers the quick scan input. The checkbox uses clicked,
    // which Qt emits only on user action, not on setChecked from code.
    connect(m_quickCardNoEdit, &QLineEdit::returnPressed, this, [this] { QuickScanInput(); });
    connect(m_scanFromDeviceCheck, &QCheckBox::clicked, this, [this] { onScanFromDeviceClicked(); });
}
