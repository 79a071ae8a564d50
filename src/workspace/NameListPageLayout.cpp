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

// Every grid row has this height: the vertical header below uses it as its default section size
// with Fixed resize mode, so content never changes a row's height.
constexpr int kGridRowHeight = 54;
// The least height of each download button in ApplyLanguage; a button whose two-line caption has a
// taller size hint takes that height instead.
constexpr int kPageButtonHeight = 28;
// The panel configuration group is fixed to this width, and ArrangePanelButtons measures the two
// panel buttons against it less the group's margins.
constexpr int kConfigPanelWidth = 272;
// User code, a short room number and name, the DIP picture, a part of the button column.
constexpr int kGridMinimumWidth = 420;
// Characters of average width the Name column shows without widening.
constexpr int kShownNameLength = 12;

// Runs of blanks in a caption are where the caption breaks into two lines.
QString ButtonCaption(const QString& text) {
    // Compiled once and shared by every call. Two or more blanks become one line break, while a
    // single blank stays, so "Download  Map" gives "Download\nMap"; trimming first keeps a leading
    // or trailing run from making an empty line.
    static const QRegularExpression gap(QStringLiteral(" {2,}"));
    return text.trimmed().replace(gap, QStringLiteral("\n"));
}

// A panel type selector holding the codes PanelTypeCodes gives for the role, with a minimum width
// of 76 so the layout cannot squeeze it narrower.
QComboBox* MakeTypeBox(QWidget* parent, const char* name, PanelRole role) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(PanelTypeCodes(role));
    box->setMinimumWidth(76);
    return box;
}

// The picture label has a fixed size, so the layout stays the same whether or not a pixmap has
// been set yet.
QLabel* MakePanelPicture(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedSize(kPanelPictureWidth, kPanelPictureHeight);
    return label;
}

// The height a selector takes once it holds the button pictures, so that the panel
// configuration does not move when they arrive.
int SelectorHeightWithPictures(const QComboBox* box, int iconHeight) {
    // The style option is set up as the box would paint itself, with the icon size set, so the
    // style adds its own frame, arrow and margins around the content size passed below.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.iconSize = QSize(iconHeight, iconHeight);
    // The content height is the largest of the font height rounded up, 14 and the icon height,
    // plus 2: a font 15.2 high with 20 pixel icons gives max(16, 14, 20) + 2 = 22.
    const int contentHeight =
        std::max({qCeil(QFontMetricsF(box->font()).height()), 14, iconHeight}) + 2;
    return box->style()
        ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(iconHeight, contentHeight), box)
        .height();
}

}  // namespace

// Builds the grid view over a RecordTableModel of m_nameListTable and shows five fields. The DIP
// and button position columns are drawn as pictures by their own delegates, and the grid's current
// row is tied to the table's current row.
void NameListPage::BuildGrid() {
    m_nameListGrid = new NameListGrid(this);
    m_nameListGrid->setObjectName("Grid_NameList");
    m_model = new RecordTableModel(m_nameListTable);
    // The order of these fields is the column order that ColumnOfField reports below.
    m_model->SetVisibleFields({kAddress, kRoomNo, kName, kFDDip, kBtnIndex});
    m_model->SetColumnPresentation(kFDDip, ColumnPresentation::Picture);
    m_model->SetColumnPresentation(kBtnIndex, ColumnPresentation::Picture);
    // An edit the table refuses reaches EditRefused as an exception_ptr, so no exception is thrown
    // out of the model call.
    m_model->SetEditErrorHandler([this](std::exception_ptr error) { EditRefused(error); });
    m_nameListGrid->setModel(m_model);

    // The text delegate serves every column; the two per-column delegates set next override it for
    // the picture columns.
    auto* text = new TextCellDelegate(m_nameListGrid);
    m_nameListGrid->setItemDelegate(text);
    m_nameListGrid->setItemDelegateForColumn(m_model->ColumnOfField(kFDDip),
                                            new DipPictureDelegate(m_nameListGrid));
    m_nameListGrid->setItemDelegateForColumn(m_model->ColumnOfField(kBtnIndex),
                                            new ButtonPositionDelegate(m_items, m_nameListGrid));

    // Headers are not clickable either (below), so the view never reorders rows itself.
    m_nameListGrid->setSortingEnabled(false);
    m_nameListGrid->setTabKeyNavigation(true);
    m_nameListGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_nameListGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing any key on a selected cell starts editing it, as do a double click, the edit key or a
    // click on the selected cell.
    m_nameListGrid->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_nameListGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_nameListGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With the vertical scroll bar always shown, the width left for the columns stays the same
    // whether or not the rows overflow.
    m_nameListGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_nameListGrid->verticalHeader()->setVisible(false);
    m_nameListGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_nameListGrid->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    QHeaderView* header = m_nameListGrid->horizontalHeader();
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    // The user may widen a column; a text wider than its cell shows whole in its tool tip.
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The last visible column, the button position, stretches over whatever width the fitted
    // columns leave.
    header->setStretchLastSection(true);
    // Captions wider than their column break into two lines.
    header->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    // Two text lines plus 8 pixels are enough for a caption that wraps into two lines, and the
    // fixed height keeps the header from resizing when captions change.
    header->setFixedHeight(2 * header->fontMetrics().height() + 8);
    header->setMinimumSectionSize(30);
    // The first fit of the column widths; ApplyLanguage fits them again once the captions change.
    FitGridColumns();
    // The grid takes the width the panel configuration leaves; wider columns scroll.
    m_nameListGrid->setMinimumWidth(kGridMinimumWidth);

    // The grid's current row and the table's current row go together; a row the table does
    // not let go (a refused post) keeps the grid on it.
    connect(m_model, &RecordTableModel::currentRowChanged, this,
            [this](int row) { SyncGridToTable(row); });
    // Escape in the grid puts the pending row's stored values back.
    connect(m_nameListGrid, &NameListGrid::RowEditCancelled, this, [this] { CancelPendingRow(); });
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { SyncGridToTable(m_nameListTable.CurrentRow()); });
    // When the user moves in the grid, the model tries to move the table too; if MoveToRow fails,
    // the grid is put back on the table's current row.
    connect(m_nameListGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && !m_model->MoveToRow(current.row())) {
                    SyncGridToTable(m_nameListTable.CurrentRow());
                }
            });
}

void NameListPage::FitGridColumns() {
    // Room numbers (10 characters, mostly digits) fit whole; names as long as most are, so that
    // the button column stays in view beside them. Longer names show whole in the tool tip, or
    // the user widens the column (the grid then scrolls sideways). A caption wider than its
    // column widens it (a caption breaks into two lines between words).
    const QFontMetrics metrics = m_nameListGrid->fontMetrics();
    const int cellPadding = 10;
    // The room number column is as wide as kRoomNoMaxLength zeros plus padding, because digits are
    // most of what it holds.
    const int roomWidth = metrics.horizontalAdvance(QString(kRoomNoMaxLength, u'0')) + cellPadding;
    // At an average character width of 7 pixels, the name column is 7 × 12 + 10 = 94 pixels.
    const int nameWidth = metrics.averageCharWidth() * kShownNameLength + cellPadding;
    // The address column is a fixed 46 and the DIP column the picture width plus 6. The button
    // column is not fitted here, since it stretches as the last section.
    for (auto [field, columnWidth] :
         {std::pair{kAddress, 46}, std::pair{kRoomNo, roomWidth}, std::pair{kName, nameWidth},
          std::pair{kFDDip, kDipGridSize.width() + 6}}) {
        FitHeaderSection(*m_nameListGrid->horizontalHeader(), m_model->ColumnOfField(field),
                         columnWidth);
    }
}

// Sets the two panel buttons side by side when their size hints plus the spacing fit, otherwise
// one above the other. With margins of 8 the room is 272 − 16 − 4 = 252: buttons of 120 fit (120 +
// 6 + 120 = 246), buttons of 130 stack. It runs after the captions are set, because the hints
// depend on them.
void NameListPage::ArrangePanelButtons() {
    QBoxLayout* row = m_panelButtons;
    const QMargins margins = m_nameListConfigPanelGroup->layout()->contentsMargins();
    const int room = kConfigPanelWidth - margins.left() - margins.right() - 4;
    const bool sideBySide =
        m_autoGridButton->sizeHint().width() + row->spacing() + m_clearNameListButton->sizeHint().width() <=
        room;
    row->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

QWidget* NameListPage::BuildConfigPanel() {
    m_nameListConfigPanelGroup = new QGroupBox(this);
    m_nameListConfigPanelGroup->setObjectName("GB_NameListConfigPanel");
    // This fixed width is the one ArrangePanelButtons assumes when it decides the button
    // direction.
    m_nameListConfigPanelGroup->setFixedWidth(kConfigPanelWidth);
    auto* column = new QVBoxLayout(m_nameListConfigPanelGroup);
    column->setContentsMargins(8, 6, 8, 8);
    column->setSpacing(5);

    m_mainPanelCaption = MakeCaption(m_nameListConfigPanelGroup, "Label_PMainPanel");
    m_extendPanel1Caption = MakeCaption(m_nameListConfigPanelGroup, "Label_PExtendPanel1");
    m_extendPanel2Caption = MakeCaption(m_nameListConfigPanelGroup, "Label_PExtendPanel2");
    // Beside the panel pictures the captions have little room: a long one breaks into lines.
    for (QLabel* caption : {m_mainPanelCaption, m_extendPanel1Caption, m_extendPanel2Caption})
        caption->setWordWrap(true);
    m_mTypeCombo = MakeTypeBox(m_nameListConfigPanelGroup, "CB_MType", PanelRole::Main);
    m_e1TypeCombo = MakeTypeBox(m_nameListConfigPanelGroup, "CB_E1Type", PanelRole::Extension);
    m_e2TypeCombo = MakeTypeBox(m_nameListConfigPanelGroup, "CB_E2Type", PanelRole::Extension);
    // Each caption sits over its selector. The closing stretch keeps the three pairs at the top
    // when the pictures beside them are taller.
    auto* boxes = new QVBoxLayout;
    boxes->setSpacing(0);
    for (auto [caption, box] :
         {std::pair{m_mainPanelCaption, m_mTypeCombo}, std::pair{m_extendPanel1Caption, m_e1TypeCombo},
          std::pair{m_extendPanel2Caption, m_e2TypeCombo}}) {
        boxes->addWidget(caption);
        boxes->addWidget(box);
    }
    boxes->addStretch(1);

    m_mainPanelPicture = MakePanelPicture(m_nameListConfigPanelGroup, "Map_KV450_1");
    m_ext1PanelPicture = MakePanelPicture(m_nameListConfigPanelGroup, "Map_KV450_2");
    m_ext2PanelPicture = MakePanelPicture(m_nameListConfigPanelGroup, "Map_KV450_3");
    // The selectors take all the spare width; the fixed-size pictures sit to their right, aligned
    // to the top.
    auto* top = new QHBoxLayout;
    top->setSpacing(2);
    top->addLayout(boxes, 1);
    top->addSpacing(2);
    for (QLabel* picture : {m_mainPanelPicture, m_ext1PanelPicture, m_ext2PanelPicture}) {
        top->addWidget(picture, 0, Qt::AlignTop);
    }
    column->addLayout(top);

    m_gmButtonCheck = new QCheckBox(m_nameListConfigPanelGroup);
    m_gmButtonCheck->setObjectName("Chk_GMButton");
    column->addWidget(m_gmButtonCheck);

    m_cancelBtnCaption = MakeCaption(m_nameListConfigPanelGroup, "Label_PCancelBtn");
    m_manageBtnCaption = MakeCaption(m_nameListConfigPanelGroup, "Label_PManageBtn");
    m_cancelButtonCombo = new QComboBox(m_nameListConfigPanelGroup);
    m_cancelButtonCombo->setObjectName("ICB_Cancel");
    m_manageButtonCombo = new QComboBox(m_nameListConfigPanelGroup);
    m_manageButtonCombo->setObjectName("ICB_GM");
    // Each control selector is as tall now as it will be once it holds the button pictures.
    for (QComboBox* selector : {m_cancelButtonCombo, m_manageButtonCombo})
        selector->setMinimumHeight(SelectorHeightWithPictures(selector, kSelectorIconHeight));
    m_userCodeStartCaption = MakeCaption(m_nameListConfigPanelGroup, "Label_PUserCodeStart");
    m_startUserCodeEdit = new QSpinBox(m_nameListConfigPanelGroup);
    m_startUserCodeEdit->setObjectName("Edit_StartUserCode");
    // The first user code runs from 1 to kFlatCount and starts at 1.
    m_startUserCodeEdit->setRange(1, kFlatCount);
    m_startUserCodeEdit->setValue(1);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(m_cancelBtnCaption, 0, 0);
    grid->addWidget(m_cancelButtonCombo, 0, 1);
    grid->addWidget(m_manageBtnCaption, 1, 0);
    grid->addWidget(m_manageButtonCombo, 1, 1);
    grid->addWidget(m_userCodeStartCaption, 2, 0);
    grid->addWidget(m_startUserCodeEdit, 2, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    m_autoGridButton = MakePageButton(m_nameListConfigPanelGroup, "Btn_AutoGrid", 0);
    m_clearNameListButton = MakePageButton(m_nameListConfigPanelGroup, "Btn_ClearNameList", 0);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(m_autoGridButton);
    buttons->addWidget(m_clearNameListButton);
    // Kept so that ArrangePanelButtons can switch the row's direction after a language change.
    m_panelButtons = buttons;
    column->addLayout(buttons);
    return m_nameListConfigPanelGroup;
}

// Both download buttons get stretch 1, so they share the row's width equally.
QLayout* NameListPage::BuildDownloadButtons() {
    m_downloadMapButton = MakePageButton(this, "Btn_DownloadMap", 0);
    m_downloadNameListButton = MakePageButton(this, "Btn_DownloadNameList", 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(m_downloadMapButton, 1);
    row->addWidget(m_downloadNameListButton, 1);
    return row;
}

// The four list buttons sit on the left, and the stretch pushes the print button to the right end.
QLayout* NameListPage::BuildButtonBar() {
    m_exportNameListButton = MakePageButton(this, "Btn_ExportNameList", 110);
    m_importNameListButton = MakePageButton(this, "Btn_ImportNameList", 110);
    m_sortByRoomNoButton = MakePageButton(this, "Btn_SortByRoomNo", 110);
    m_sortByNameButton = MakePageButton(this, "Btn_SortByName", 110);
    m_printButton = MakePageButton(this, "Btn_Print", 90);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    for (QPushButton* button :
         {m_exportNameListButton, m_importNameListButton, m_sortByRoomNoButton, m_sortByNameButton}) {
        row->addWidget(button);
    }
    row->addStretch(1);
    row->addWidget(m_printButton);
    return row;
}

// The order matters. The texts are set first, then the download button heights, which depend on
// the new captions' size hints. The field labels are set before FitGridColumns, which widens a
// column to fit its caption, and the panel buttons are arranged once their new widths are known.
void NameListPage::ApplyLanguage() {
    WorkPageBase::ApplyLanguage();
    m_nameListConfigPanelGroup->setTitle(Lang("Label_GBNameListConfigPanel"));
    m_mainPanelCaption->setText(Lang("Label_PMainPanel"));
    m_extendPanel1Caption->setText(Lang("Label_PExtendPanel1"));
    m_extendPanel2Caption->setText(Lang("Label_PExtendPanel2"));
    m_gmButtonCheck->setText(Lang("Label_ChkGMButton"));
    m_cancelBtnCaption->setText(Lang("Label_PCancelBtn"));
    m_manageBtnCaption->setText(Lang("Label_PManageBtn"));
    m_userCodeStartCaption->setText(Lang("Label_PUserCodeStart"));
    m_autoGridButton->setText(Lang("Btn_AutoGrid"));
    m_clearNameListButton->setText(Lang("Btn_ClearNameList"));
    m_printButton->setText(Lang("Btn_Print"));
    // A run of blanks in the translated text becomes the line break of a two-line caption.
    m_downloadMapButton->setText(ButtonCaption(Lang("Btn_DownloadMap")));
    m_downloadNameListButton->setText(ButtonCaption(Lang("Btn_DownloadNameList")));
    // A caption of two lines gets their height, also where the panel above needs more room.
    for (QPushButton* button : {m_downloadMapButton, m_downloadNameListButton})
        button->setMinimumHeight(std::max(kPageButtonHeight, button->sizeHint().height()));
    ShowDownloadButtonsState();
    m_exportNameListButton->setText(Lang("Btn_ExportNameList"));
    m_importNameListButton->setText(Lang("Btn_ImportNameList"));
    m_sortByRoomNoButton->setText(Lang("Btn_SortByRoomNo"));
    m_sortByNameButton->setText(Lang("Btn_SortByName"));
    // These field labels are the grid's column captions, set before the widths are fitted again.
    m_nameListTable.SetDisplayLabel(kAddress, Lang("Field_Query_NameListAddress"));
    m_nameListTable.SetDisplayLabel(kRoomNo, Lang("Field_Query_NameListRoom"));
    m_nameListTable.SetDisplayLabel(kName, Lang("Field_Query_NameListName"));
    m_nameListTable.SetDisplayLabel(kFDDip, Lang("Field_Query_NameListFDDIP"));
    m_nameListTable.SetDisplayLabel(kBtnIndex, Lang("Field_Query_NameListBtnIndex"));
    FitGridColumns();
    ArrangePanelButtons();
    RefreshItemTexts();
}
