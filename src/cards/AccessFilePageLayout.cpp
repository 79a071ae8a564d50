// The controls of the File Operation sub-page and where they sit: the current file and the
// card count on top, the card grid with the buttons beside it, the quick scan input below.

#include "AccessFilePage.h"
#include "CardGridModel.h"
#include "CardsCommon.h"
#include "PageContext.h"
#include "PageWidgets.h"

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

void AccessFilePage::BuildLayout() {
    Label_PCurrFileName = MakeCaption(this, "Label_PCurrFileName");
    Label_CurrentAccessFile = MakeValueField(this, "Label_CurrentAccessFile");
    Label_CurrentAccessFile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Label_PTotalCardCount = MakeCaption(this, "Label_PTotalCardCount");
    Label_CardCount = MakeValueField(this, "Label_CardCount");
    Label_CardCount->setMinimumWidth(60);

    GB_CardList = new QGroupBox(this);
    GB_CardList->setObjectName("GB_CardList");
    Grid_Access = new QTableView(GB_CardList);
    Grid_Access->setObjectName("Grid_Access");
    Grid_Access->setModel(m_model);
    Grid_Access->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Access->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_Access->setEditTriggers(QAbstractItemView::DoubleClicked |
                                 QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    Grid_Access->setItemDelegateForColumn(
        CardGridModel::kColUserCode,
        new UserCodeDelegate(
            [this](const QString& code) { return UserCodeText(m_context.Device(), code); },
            Grid_Access));
    Grid_Access->verticalHeader()->setDefaultSectionSize(22);
    Grid_Access->horizontalHeader()->setStretchLastSection(true);
    Grid_Access->setColumnWidth(CardGridModel::kColUserCode, 150);
    Grid_Access->setColumnWidth(CardGridModel::kColCardNo, 100);

    auto makeButton = [this](const char* name) { return MakePageButton(this, name, 130); };
    Btn_NewAccessFile = makeButton("Btn_NewAccessFile");
    Btn_OpenAccessFile = makeButton("Btn_OpenAccessFile");
    Btn_SaveAccessFile = makeButton("Btn_SaveAccessFile");
    Btn_SaveAsAccessFile = makeButton("Btn_SaveAsAccessFile");
    Btn_Importfromdevice = makeButton("Btn_Importfromdevice");
    Btn_ImportfromFile = makeButton("Btn_ImportfromFile");
    Btn_ImportCardCsv = makeButton("Btn_ImportCardCsv");
    Btn_ExportCardCsv = makeButton("Btn_ExportCardCsv");
    Btn_AccessFileAdd = makeButton("Btn_AccessFileAdd");
    Btn_AccessFileDelete = makeButton("Btn_AccessFileDelete");
    Btn_ClearFileCard = makeButton("Btn_ClearFileCard");
    Btn_DownloadFile = makeButton("Btn_DownloadFile");

    Label_PQuickScanInput = MakeCaption(this, "Label_PQuickScanInput");
    Label_PCardNo = MakeCaption(this, "Label_PCardNo");
    Edit_QuickCardNo = new QLineEdit(this);
    Edit_QuickCardNo->setObjectName("Edit_QuickCardNo");
    Edit_QuickCardNo->setMinimumWidth(100);
    Label_PUserCode = MakeCaption(this, "Label_PUserCode");
    CB_QuickUserCode = new QComboBox(this);
    CB_QuickUserCode->setObjectName("CB_QuickUserCode");
    CB_QuickUserCode->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    CB_QuickUserCode->setMinimumContentsLength(4);
    Chk_ScanFromDevice = new QCheckBox(this);
    Chk_ScanFromDevice->setObjectName("Chk_ScanFromDevice");

    // Top: the current file, the card count.
    auto* top = new QHBoxLayout;
    top->addWidget(Label_PCurrFileName);
    top->addWidget(Label_CurrentAccessFile, 1);
    top->addSpacing(12);
    top->addWidget(Label_PTotalCardCount);
    top->addWidget(Label_CardCount);

    // The buttons beside the grid, two to a row: file, merges, rows, the download.
    auto* buttons = new QGridLayout;
    buttons->setSpacing(6);
    QPushButton* const grid[][2] = {
        {Btn_NewAccessFile, Btn_OpenAccessFile},    {Btn_SaveAccessFile, Btn_SaveAsAccessFile},
        {Btn_Importfromdevice, Btn_ImportfromFile}, {Btn_ImportCardCsv, Btn_ExportCardCsv},
        {Btn_AccessFileAdd, Btn_AccessFileDelete},
    };
    int row = 0;
    for (const auto& pair : grid) {
        buttons->addWidget(pair[0], row, 0);
        buttons->addWidget(pair[1], row, 1);
        ++row;
        if (row == 2 || row == 4)
            buttons->setRowMinimumHeight(row++, 8);
    }
    buttons->addWidget(Btn_ClearFileCard, row++, 0);
    buttons->setRowMinimumHeight(row++, 8);
    buttons->addWidget(Btn_DownloadFile, row++, 0, 1, 2);
    buttons->setRowStretch(row, 1);

    auto* cards = new QHBoxLayout(GB_CardList);
    cards->addWidget(Grid_Access, 1);
    cards->addLayout(buttons);

    auto* scan = new QHBoxLayout;
    scan->addWidget(Label_PQuickScanInput);
    scan->addSpacing(8);
    scan->addWidget(Label_PCardNo);
    scan->addWidget(Edit_QuickCardNo, 1);
    scan->addWidget(Label_PUserCode);
    scan->addWidget(CB_QuickUserCode, 1);
    scan->addWidget(Chk_ScanFromDevice);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(top);
    layout->addWidget(GB_CardList, 1);
    layout->addLayout(scan);

    const std::pair<QPushButton*, void (AccessFilePage::*)()> handlers[] = {
        {Btn_NewAccessFile, &AccessFilePage::Btn_NewAccessFileClick},
        {Btn_OpenAccessFile, &AccessFilePage::Btn_OpenAccessFileClick},
        {Btn_SaveAccessFile, &AccessFilePage::Btn_SaveAccessFileClick},
        {Btn_SaveAsAccessFile, &AccessFilePage::Btn_SaveAsAccessFileClick},
        {Btn_Importfromdevice, &AccessFilePage::Btn_ImportfromdeviceClick},
        {Btn_ImportfromFile, &AccessFilePage::Btn_ImportfromFileClick},
        {Btn_ImportCardCsv, &AccessFilePage::Btn_ImportCardCsvClick},
        {Btn_ExportCardCsv, &AccessFilePage::Btn_ExportCardCsvClick},
        {Btn_AccessFileAdd, &AccessFilePage::Btn_AccessFileAddClick},
        {Btn_AccessFileDelete, &AccessFilePage::Btn_AccessFileDeleteClick},
        {Btn_ClearFileCard, &AccessFilePage::Btn_ClearFileCardClick},
        {Btn_DownloadFile, &AccessFilePage::Btn_DownloadFileClick},
    };
    for (const auto& [button, handler] : handlers)
        connect(button, &QPushButton::clicked, this, handler);
    connect(Edit_QuickCardNo, &QLineEdit::returnPressed, this, [this] { QuickScanInput(); });
    connect(Chk_ScanFromDevice, &QCheckBox::clicked, this, [this] { Chk_ScanFromDeviceClick(); });
}
