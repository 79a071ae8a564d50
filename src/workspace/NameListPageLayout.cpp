// How the NameList page is laid out and labelled: the grid on the left, the panel
// configuration and the downloads on the right, the list buttons below.

#include "NameListPage.h"

#include "DipPictures.h"
#include "LanguageTexts.h"
#include "NameListExchange.h"
#include "NameListFields.h"
#include "PageWidgets.h"
#include "RecordTableModel.h"
#include "TextFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

using namespace NameListFields;

namespace {

constexpr int kGridRowHeight = 54;
constexpr int kPageButtonHeight = 28;
constexpr int kConfigPanelWidth = 272;
// User code, a short room number and name, the DIP picture, a part of the button column.
constexpr int kGridMinimumWidth = 420;
// Characters of average width the Name column shows without widening.
constexpr int kShownNameLength = 12;

// Runs of blanks in a caption are where the caption breaks into two lines.
QString ButtonCaption(const QString& text) {
    static const QRegularExpression gap(QStringLiteral(" {2,}"));
    return text.trimmed().replace(gap, QStringLiteral("\n"));
}

QComboBox* MakeTypeBox(QWidget* parent, const char* name, PanelRole role) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(PanelTypeCodes(role));
    box->setMinimumWidth(76);
    return box;
}

QLabel* MakePanelPicture(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedSize(kPanelPictureWidth, kPanelPictureHeight);
    return label;
}

// The height a selector takes once it holds the button pictures, so that the panel
// configuration does not move when they arrive.
int SelectorHeightWithPictures(const QComboBox* box, int iconHeight) {
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.iconSize = QSize(iconHeight, iconHeight);
    const int contentHeight =
        std::max({qCeil(QFontMetricsF(box->font()).height()), 14, iconHeight}) + 2;
    return box->style()
        ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(iconHeight, contentHeight), box)
        .height();
}

}  // namespace

void NameListPage::BuildGrid() {
    Grid_NameList = new NameListGrid(this);
    Grid_NameList->setObjectName("Grid_NameList");
    m_model = new RecordTableModel(Query_NameList);
    m_model->SetVisibleFields({kAddress, kRoomNo, kName, kFDDip, kBtnIndex});
    m_model->SetColumnPresentation(kFDDip, ColumnPresentation::Picture);
    m_model->SetColumnPresentation(kBtnIndex, ColumnPresentation::Picture);
    m_model->SetEditErrorHandler([this](std::exception_ptr error) { EditRefused(error); });
    Grid_NameList->setModel(m_model);

    auto* text = new TextCellDelegate(Grid_NameList);
    Grid_NameList->setItemDelegate(text);
    Grid_NameList->setItemDelegateForColumn(m_model->ColumnOfField(kFDDip),
                                            new DipPictureDelegate(Grid_NameList));
    Grid_NameList->setItemDelegateForColumn(m_model->ColumnOfField(kBtnIndex),
                                            new ButtonPositionDelegate(m_items, Grid_NameList));

    Grid_NameList->setSortingEnabled(false);
    Grid_NameList->setTabKeyNavigation(true);
    Grid_NameList->setSelectionBehavior(QAbstractItemView::SelectItems);
    Grid_NameList->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_NameList->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    Grid_NameList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    Grid_NameList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Grid_NameList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Grid_NameList->verticalHeader()->setVisible(false);
    Grid_NameList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid_NameList->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    QHeaderView* header = Grid_NameList->horizontalHeader();
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    // The user may widen a column; a text wider than its cell shows whole in its tool tip.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    // Captions wider than their column break into two lines.
    header->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    header->setFixedHeight(2 * header->fontMetrics().height() + 8);
    header->setMinimumSectionSize(30);
    FitGridColumns();
    // The grid takes the width the panel configuration leaves; wider columns scroll.
    Grid_NameList->setMinimumWidth(kGridMinimumWidth);

    // The grid's current row and the table's current row go together; a row the table does
    // not let go (a refused post) keeps the grid on it.
    connect(m_model, &RecordTableModel::currentRowChanged, this,
            [this](int row) { SyncGridToTable(row); });
    connect(Grid_NameList, &NameListGrid::RowEditCancelled, this, [this] { CancelPendingRow(); });
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { SyncGridToTable(Query_NameList.CurrentRow()); });
    connect(Grid_NameList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && !m_model->MoveToRow(current.row())) {
                    SyncGridToTable(Query_NameList.CurrentRow());
                }
            });
}

void NameListPage::FitGridColumns() {
    // Room numbers (10 characters, mostly digits) fit whole; names as long as most are, so that
    // the button column stays in view beside them. Longer names show whole in the tool tip, or
    // the user widens the column (the grid then scrolls sideways). A caption wider than its
    // column widens it (a caption breaks into two lines between words).
    const QFontMetrics metrics = Grid_NameList->fontMetrics();
    const int cellPadding = 10;
    const int roomWidth = metrics.horizontalAdvance(QString(kRoomNoMaxLength, u'0')) + cellPadding;
    const int nameWidth = metrics.averageCharWidth() * kShownNameLength + cellPadding;
    for (auto [field, columnWidth] :
         {std::pair{kAddress, 46}, std::pair{kRoomNo, roomWidth}, std::pair{kName, nameWidth},
          std::pair{kFDDip, kDipGridSize.width() + 6}}) {
        FitHeaderSection(*Grid_NameList->horizontalHeader(), m_model->ColumnOfField(field),
                         columnWidth);
    }
}

void NameListPage::ArrangePanelButtons() {
    QBoxLayout* row = m_panelButtons;
    const QMargins margins = GB_NameListConfigPanel->layout()->contentsMargins();
    const int room = kConfigPanelWidth - margins.left() - margins.right() - 4;
    const bool sideBySide =
        Btn_AutoGrid->sizeHint().width() + row->spacing() + Btn_ClearNameList->sizeHint().width() <=
        room;
    row->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

QWidget* NameListPage::BuildConfigPanel() {
    GB_NameListConfigPanel = new QGroupBox(this);
    GB_NameListConfigPanel->setObjectName("GB_NameListConfigPanel");
    GB_NameListConfigPanel->setFixedWidth(kConfigPanelWidth);
    auto* column = new QVBoxLayout(GB_NameListConfigPanel);
    column->setContentsMargins(8, 6, 8, 8);
    column->setSpacing(5);

    Label_PMainPanel = MakeCaption(GB_NameListConfigPanel, "Label_PMainPanel");
    Label_PExtendPanel1 = MakeCaption(GB_NameListConfigPanel, "Label_PExtendPanel1");
    Label_PExtendPanel2 = MakeCaption(GB_NameListConfigPanel, "Label_PExtendPanel2");
    // Beside the panel pictures the captions have little room: a long one breaks into lines.
    for (QLabel* caption : {Label_PMainPanel, Label_PExtendPanel1, Label_PExtendPanel2})
        caption->setWordWrap(true);
    CB_MType = MakeTypeBox(GB_NameListConfigPanel, "CB_MType", PanelRole::Main);
    CB_E1Type = MakeTypeBox(GB_NameListConfigPanel, "CB_E1Type", PanelRole::Extension);
    CB_E2Type = MakeTypeBox(GB_NameListConfigPanel, "CB_E2Type", PanelRole::Extension);
    auto* boxes = new QVBoxLayout;
    boxes->setSpacing(0);
    for (auto [caption, box] :
         {std::pair{Label_PMainPanel, CB_MType}, std::pair{Label_PExtendPanel1, CB_E1Type},
          std::pair{Label_PExtendPanel2, CB_E2Type}}) {
        boxes->addWidget(caption);
        boxes->addWidget(box);
    }
    boxes->addStretch(1);

    Map_KV450_1 = MakePanelPicture(GB_NameListConfigPanel, "Map_KV450_1");
    Map_KV450_2 = MakePanelPicture(GB_NameListConfigPanel, "Map_KV450_2");
    Map_KV450_3 = MakePanelPicture(GB_NameListConfigPanel, "Map_KV450_3");
    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    top->addLayout(boxes, 1);
    top->addSpacing(2);
    for (QLabel* picture : {Map_KV450_1, Map_KV450_2, Map_KV450_3}) {
        top->addWidget(picture, 0, Qt::AlignTop);
    }
    column->addLayout(top);

    Chk_GMButton = new QCheckBox(GB_NameListConfigPanel);
    Chk_GMButton->setObjectName("Chk_GMButton");
    column->addWidget(Chk_GMButton);

    Label_PCancelBtn = MakeCaption(GB_NameListConfigPanel, "Label_PCancelBtn");
    Label_PManageBtn = MakeCaption(GB_NameListConfigPanel, "Label_PManageBtn");
    ICB_Cancel = new QComboBox(GB_NameListConfigPanel);
    ICB_Cancel->setObjectName("ICB_Cancel");
    ICB_GM = new QComboBox(GB_NameListConfigPanel);
    ICB_GM->setObjectName("ICB_GM");
    for (QComboBox* selector : {ICB_Cancel, ICB_GM})
        selector->setMinimumHeight(SelectorHeightWithPictures(selector, kSelectorIconHeight));
    Label_PUserCodeStart = MakeCaption(GB_NameListConfigPanel, "Label_PUserCodeStart");
    Edit_StartUserCode = new QSpinBox(GB_NameListConfigPanel);
    Edit_StartUserCode->setObjectName("Edit_StartUserCode");
    Edit_StartUserCode->setRange(1, kFlatCount);
    Edit_StartUserCode->setValue(1);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(Label_PCancelBtn, 0, 0);
    grid->addWidget(ICB_Cancel, 0, 1);
    grid->addWidget(Label_PManageBtn, 1, 0);
    grid->addWidget(ICB_GM, 1, 1);
    grid->addWidget(Label_PUserCodeStart, 2, 0);
    grid->addWidget(Edit_StartUserCode, 2, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    Btn_AutoGrid = MakePageButton(GB_NameListConfigPanel, "Btn_AutoGrid", 0);
    Btn_ClearNameList = MakePageButton(GB_NameListConfigPanel, "Btn_ClearNameList", 0);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(Btn_AutoGrid);
    buttons->addWidget(Btn_ClearNameList);
    m_panelButtons = buttons;
    column->addLayout(buttons);
    return GB_NameListConfigPanel;
}

QLayout* NameListPage::BuildDownloadButtons() {
    Btn_DownloadMap = MakePageButton(this, "Btn_DownloadMap", 0);
    Btn_DownloadNameList = MakePageButton(this, "Btn_DownloadNameList", 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(Btn_DownloadMap, 1);
    row->addWidget(Btn_DownloadNameList, 1);
    return row;
}

QLayout* NameListPage::BuildButtonBar() {
    Btn_ExportNameList = MakePageButton(this, "Btn_ExportNameList", 110);
    Btn_ImportNameList = MakePageButton(this, "Btn_ImportNameList", 110);
    Btn_SortByRoomNo = MakePageButton(this, "Btn_SortByRoomNo", 110);
    Btn_SortByName = MakePageButton(this, "Btn_SortByName", 110);
    Btn_Print = MakePageButton(this, "Btn_Print", 90);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    for (QPushButton* button :
         {Btn_ExportNameList, Btn_ImportNameList, Btn_SortByRoomNo, Btn_SortByName}) {
        row->addWidget(button);
    }
    row->addStretch(1);
    row->addWidget(Btn_Print);
    return row;
}

void NameListPage::ApplyLanguage() {
    WorkPageBase::ApplyLanguage();
    GB_NameListConfigPanel->setTitle(Lang("Label_GBNameListConfigPanel"));
    Label_PMainPanel->setText(Lang("Label_PMainPanel"));
    Label_PExtendPanel1->setText(Lang("Label_PExtendPanel1"));
    Label_PExtendPanel2->setText(Lang("Label_PExtendPanel2"));
    Chk_GMButton->setText(Lang("Label_ChkGMButton"));
    Label_PCancelBtn->setText(Lang("Label_PCancelBtn"));
    Label_PManageBtn->setText(Lang("Label_PManageBtn"));
    Label_PUserCodeStart->setText(Lang("Label_PUserCodeStart"));
    Btn_AutoGrid->setText(Lang("Btn_AutoGrid"));
    Btn_ClearNameList->setText(Lang("Btn_ClearNameList"));
    Btn_Print->setText(Lang("Btn_Print"));
    Btn_DownloadMap->setText(ButtonCaption(Lang("Btn_DownloadMap")));
    Btn_DownloadNameList->setText(ButtonCaption(Lang("Btn_DownloadNameList")));
    // A caption of two lines gets their height, also where the panel above needs more room.
    for (QPushButton* button : {Btn_DownloadMap, Btn_DownloadNameList})
        button->setMinimumHeight(std::max(kPageButtonHeight, button->sizeHint().height()));
    ShowDownloadButtonsState();
    Btn_ExportNameList->setText(Lang("Btn_ExportNameList"));
    Btn_ImportNameList->setText(Lang("Btn_ImportNameList"));
    Btn_SortByRoomNo->setText(Lang("Btn_SortByRoomNo"));
    Btn_SortByName->setText(Lang("Btn_SortByName"));
    Query_NameList.SetDisplayLabel(kAddress, Lang("Field_Query_NameListAddress"));
    Query_NameList.SetDisplayLabel(kRoomNo, Lang("Field_Query_NameListRoom"));
    Query_NameList.SetDisplayLabel(kName, Lang("Field_Query_NameListName"));
    Query_NameList.SetDisplayLabel(kFDDip, Lang("Field_Query_NameListFDDIP"));
    Query_NameList.SetDisplayLabel(kBtnIndex, Lang("Field_Query_NameListBtnIndex"));
    FitGridColumns();
    ArrangePanelButtons();
    RefreshItemTexts();
}
