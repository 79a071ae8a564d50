#include "workspace/NameListEditor.h"

#include "device/DeviceRecord.h"
#include "device/RecordTableModel.h"
#include "lang/LanguageTexts.h"
#include "ops/ButtonCheck.h"
#include "ops/NameListExchange.h"
#include "station/UserCode.h"
#include "ui/Abort.h"
#include "ui/DipPictures.h"
#include "ui/PageContext.h"
#include "ui/PageWidgets.h"
#include "ui/TextFit.h"
#include "workspace/ButtonChoices.h"
#include "workspace/NameListFields.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>

using namespace NameListFields;

namespace {

constexpr int kGridRowHeight = 54;
// User code, a short room number and name, the DIP picture, a part of the button column.
constexpr int kGridMinimumWidth = 420;
// Characters of average width the Name column shows without widening: as many as a name can
// have beside a room number.
constexpr int kShownNameLength = kRoomAndNameMaxLength;

}  // namespace

NameListEditor::NameListEditor(PageContext& context, QWidget* page)
    : m_context(context), m_page(page) {
    DeclareTable();
    BuildGrid();
}

NameListEditor::~NameListEditor() {
    // The grid model observes the table; let it go first.
    m_nameListGrid->setModel(nullptr);
}

void NameListEditor::DeclareTable() {
    FieldDef address = TextField(kAddress, 2);
    address.readOnly = true;
    FieldDef dip = TextField(kFDDip, 10);
    dip.readOnly = true;
    m_nameListTable.SetFields({address, TextField(kRoomNo, 10), TextField(kName, 20), dip,
                               TextField(kBtnPos, 10), IntegerField(kBtnIndex)});
    m_nameListTable.beforePost = [this](RecordTable&) { onNameListBeforePost(); };
    m_nameListTable.afterPost = [this](RecordTable&) { onNameListAfterPost(); };
    m_nameListTable.onFieldChange = [this](RecordTable&, const QString& field) {
        if (field == kBtnIndex) {
            onNameListBtnIndexChanged();
        }
    };
}

// ---- grid ----------------------------------------------------------------------------------

void NameListEditor::BuildGrid() {
    m_nameListGrid = new NameListGrid(m_page);
    m_nameListGrid->setObjectName("Grid_NameList");
    m_model = std::make_unique<RecordTableModel>(m_nameListTable);
    m_model->SetVisibleFields({kAddress, kRoomNo, kName, kFDDip, kBtnIndex});
    m_model->SetColumnPresentation(kFDDip, ColumnPresentation::Picture);
    m_model->SetColumnPresentation(kBtnIndex, ColumnPresentation::Picture);
    m_model->SetEditErrorHandler([this](std::exception_ptr error) { EditRefused(error); });
    m_nameListGrid->setModel(m_model.get());

    auto* text = new TextCellDelegate(m_nameListGrid);
    m_nameListGrid->setItemDelegate(text);
    m_nameListGrid->setItemDelegateForColumn(m_model->ColumnOfField(kFDDip),
                                             new DipPictureDelegate(m_nameListGrid));
    m_nameListGrid->setItemDelegateForColumn(m_model->ColumnOfField(kBtnIndex),
                                             new ButtonPositionDelegate(m_items, m_nameListGrid));

    m_nameListGrid->setSortingEnabled(false);
    m_nameListGrid->setTabKeyNavigation(true);
    m_nameListGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_nameListGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_nameListGrid->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_nameListGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_nameListGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_nameListGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_nameListGrid->verticalHeader()->setVisible(false);
    m_nameListGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_nameListGrid->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    QHeaderView* header = m_nameListGrid->horizontalHeader();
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
    m_nameListGrid->setMinimumWidth(kGridMinimumWidth);

    // The grid's current row and the table's current row go together; a row the table does
    // not let go (a refused post) keeps the grid on it.
    connect(m_model.get(), &RecordTableModel::currentRowChanged, this,
            [this](int row) { SyncGridToTable(row); });
    connect(m_nameListGrid, &NameListGrid::RowEditCancelled, this, [this] { CancelPendingRow(); });
    connect(m_model.get(), &QAbstractItemModel::modelReset, this,
            [this] { SyncGridToTable(m_nameListTable.CurrentRow()); });
    connect(m_nameListGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && !m_model->MoveToRow(current.row())) {
                    SyncGridToTable(m_nameListTable.CurrentRow());
                }
            });
}

void NameListEditor::FitGridColumns() {
    // Room numbers (10 characters, mostly digits) fit whole; names as long as the door station
    // takes them, of letters of average width, with the button column in view beside them.
    // Wider names show whole in the tool tip, or the user widens the column (the grid then
    // scrolls sideways). A caption wider than its
    // column widens it (a caption breaks into two lines between words).
    const QFontMetrics metrics = m_nameListGrid->fontMetrics();
    const int cellPadding = 10;
    const int roomWidth = metrics.horizontalAdvance(QString(kRoomNoMaxLength, u'0')) + cellPadding;
    const int nameWidth = metrics.averageCharWidth() * kShownNameLength + cellPadding;
    for (auto [field, columnWidth] :
         {std::pair{kAddress, 46}, std::pair{kRoomNo, roomWidth}, std::pair{kName, nameWidth},
          std::pair{kFDDip, kDipGridSize.width() + 6}}) {
        FitHeaderSection(*m_nameListGrid->horizontalHeader(), m_model->ColumnOfField(field),
                         columnWidth);
    }
}

QBoxLayout* NameListEditor::BuildButtonBar() {
    m_exportNameListButton = MakePageButton(m_page, "Btn_ExportNameList", 110);
    m_importNameListButton = MakePageButton(m_page, "Btn_ImportNameList", 110);
    m_sortByRoomNoButton = MakePageButton(m_page, "Btn_SortByRoomNo", 110);
    m_sortByNameButton = MakePageButton(m_page, "Btn_SortByName", 110);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    for (QPushButton* button : {m_exportNameListButton, m_importNameListButton,
                                m_sortByRoomNoButton, m_sortByNameButton}) {
        row->addWidget(button);
    }
    ConnectExchangeButtons();
    return row;
}

void NameListEditor::ApplyLanguage() {
    m_exportNameListButton->setText(Lang("Btn_ExportNameList"));
    m_importNameListButton->setText(Lang("Btn_ImportNameList"));
    m_sortByRoomNoButton->setText(Lang("Btn_SortByRoomNo"));
    m_sortByNameButton->setText(Lang("Btn_SortByName"));
    m_nameListTable.SetDisplayLabel(kAddress, Lang("Field_Query_NameListAddress"));
    m_nameListTable.SetDisplayLabel(kRoomNo, Lang("Field_Query_NameListRoom"));
    m_nameListTable.SetDisplayLabel(kName, Lang("Field_Query_NameListName"));
    m_nameListTable.SetDisplayLabel(kFDDip, Lang("Field_Query_NameListFDDIP"));
    m_nameListTable.SetDisplayLabel(kBtnIndex, Lang("Field_Query_NameListBtnIndex"));
    FitGridColumns();
}

void NameListEditor::SetButtonItems(const ButtonItemList& items) {
    m_items = items;
    m_nameListGrid->viewport()->update();
}

// ---- table ---------------------------------------------------------------------------------

void NameListEditor::InitNameListTable() {
    {
        const InternalEditScope internal(*this);
        const DatasetControlsDisabler frozen(m_nameListTable);
        m_nameListTable.Close();
        m_nameListTable.CreateDataSet();
        for (int n = kFirstUserCode; n <= kLastUserCode; ++n) {
            m_nameListTable.Append();
            m_nameListTable.SetFieldAsString(kAddress, FormatUserCode(n));
            m_nameListTable.SetFieldAsString(kFDDip, QString::number(n));
            m_nameListTable.SetFieldAsInteger(kBtnIndex, -1);
            m_nameListTable.SetFieldAsString(kBtnPos, QStringLiteral("-1"));
            m_nameListTable.Post();
        }
    }
    m_nameListTable.First();
}

bool NameListEditor::LocateUserCode(int userCode) {
    return m_nameListTable.Locate(kAddress, FormatUserCode(userCode));
}

void NameListEditor::SetRowButton(int btnIndex, int btnPos) {
    m_nameListTable.Edit();
    m_nameListTable.SetFieldAsInteger(kBtnIndex, btnIndex);
    m_nameListTable.SetFieldAsString(kBtnPos, QString::number(btnPos));
    m_nameListTable.Post();
}

void NameListEditor::onNameListBeforePost() {
    if (m_internalEdit) {
        return;
    }
    if (!PendingRowFits()) {
        ShowErrorAndAbort(RowRefusedText());
    }
    // The user's own edit: an undo would now write over it.
    ForgetUndo();
    m_context.SetDataChanged();
}

void NameListEditor::onNameListAfterPost() {
    m_context.SetDataChanged();
}

void NameListEditor::onNameListBtnIndexChanged() {
    const QVariant value = m_nameListTable.FieldValue(kBtnIndex);
    const int number = value.isNull() ? -1 : value.toInt();
    const int position = number < 0 ? -1 : m_choices->SelectedPanels().IndexToPos(number);
    m_nameListTable.SetFieldAsString(kBtnPos, QString::number(position));
}

void NameListEditor::EditRefused(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const OperationAborted&) {
        // The refusal has shown its message already. The grid gets the keys again (the cell
        // editor is gone once the box has closed), so that Escape reaches the row.
        QTimer::singleShot(0, m_nameListGrid, [grid = m_nameListGrid] { grid->setFocus(); });
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("Unknown error"));
    }
}

void NameListEditor::SyncGridToTable(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const QModelIndex current = m_nameListGrid->currentIndex();
    if (current.isValid() && current.row() == row) {
        return;
    }
    const QSignalBlocker blocker(m_nameListGrid->selectionModel());
    const int column = current.isValid() ? current.column() : 0;
    m_nameListGrid->setCurrentIndex(m_model->index(row, column));
    // With the selection's signals held the view does not scroll by itself.
    m_nameListGrid->scrollTo(m_model->index(row, column));
    m_nameListGrid->viewport()->update();
}

void NameListEditor::ShowPendingRow() {
    const int row = m_nameListTable.CurrentRow();
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const QModelIndex index = m_model->index(row, m_model->ColumnOfField(kName));
    {
        const QSignalBlocker blocker(m_nameListGrid->selectionModel());
        m_nameListGrid->setCurrentIndex(index);
    }
    m_nameListGrid->scrollTo(index);
    m_nameListGrid->setFocus();
}

// ---- the record ----------------------------------------------------------------------------

void NameListEditor::ShowRows(const DeviceRecord& device, const PanelConfig& shown) {
    // Rows of another record: nothing of the previous ones to take back.
    ForgetUndo();
    InitNameListTable();
    {
        const InternalEditScope internal(*this);
        const DatasetControlsDisabler frozen(m_nameListTable);
        for (const NameEntry* entry : NameListItems(device)) {
            if (!entry || !IsUserCode(entry->Address()) || !LocateUserCode(entry->Address())) {
                continue;
            }
            const ButtonAssignment button = StoredButton(shown, entry->BtnIndex(), entry->BtnPos());
            m_nameListTable.Edit();
            m_nameListTable.SetFieldAsString(kRoomNo, entry->RoomNo());
            m_nameListTable.SetFieldAsString(kName, entry->OwnerName());
            m_nameListTable.SetFieldAsInteger(kBtnIndex, button.btnIndex);
            m_nameListTable.SetFieldAsString(kBtnPos, QString::number(button.btnPos));
            m_nameListTable.Post();
        }
    }
    m_nameListTable.First();
}

void NameListEditor::StoreRows(DeviceRecord& device) {
    // A row still being edited is posted first; a row the table refuses is settled with the
    // user (discard its edit, or go back to it and stop the caller here).
    ResolvePendingRow();

    device.ClearNameList();
    const int address = m_nameListTable.FieldIndex(kAddress);
    const int roomNo = m_nameListTable.FieldIndex(kRoomNo);
    const int name = m_nameListTable.FieldIndex(kName);
    const int btnIndex = m_nameListTable.FieldIndex(kBtnIndex);
    const int btnPos = m_nameListTable.FieldIndex(kBtnPos);
    for (int row = 0; row < m_nameListTable.RecordCount(); ++row) {
        auto item = std::make_unique<NameEntry>();
        item->SetOwnerName(m_nameListTable.RowValue(row, name).toString());
        item->SetAddress(m_nameListTable.RowValue(row, address).toString().toInt());
        item->SetRoomNo(m_nameListTable.RowValue(row, roomNo).toString());
        const QVariant index = m_nameListTable.RowValue(row, btnIndex);
        const QVariant pos = m_nameListTable.RowValue(row, btnPos);
        const int position = pos.isNull() ? -1 : pos.toString().toInt();
        // A button number whose position is unknown names no button on the door station.
        item->SetBtnIndex(position < 0 || index.isNull() ? -1 : index.toInt());
        item->SetBtnPos(position);
        device.AddNameListItem(std::move(item));
    }
    m_nameListTable.First();
}

// ---- call buttons --------------------------------------------------------------------------

void NameListEditor::AssignButtons(const AutoAssignment& assignment) {
    const InternalEditScope internal(*this);
    {
        const DatasetControlsDisabler frozen(m_nameListTable);
        m_nameListTable.First();
        while (!m_nameListTable.Eof()) {
            const int userCode = m_nameListTable.FieldAsString(kAddress).toInt();
            ButtonAssignment button;
            if (IsUserCode(userCode)) {
                button = assignment.rows[userCode - 1];
            }
            SetRowButton(button.btnIndex, button.btnPos);
            m_nameListTable.Next();
        }
    }
    LocateUserCode(assignment.start);
}

int NameListEditor::RowsWithButton() const {
    const int btnIndex = m_nameListTable.FieldIndex(kBtnIndex);
    int rows = 0;
    for (int row = 0; row < m_nameListTable.RecordCount(); ++row) {
        const QVariant value = m_nameListTable.RowValue(row, btnIndex);
        rows += !value.isNull() && value.toInt() >= 0;
    }
    return rows;
}

void NameListEditor::ClearButtons() {
    // Nothing to remove, nothing to ask; otherwise Enter keeps the buttons.
    const int assigned = RowsWithButton();
    if (assigned == 0 ||
        !ConfirmDestructive(LangNumber("APP_ConfirmClearCallButtons", assigned)))
        return;
    {
        const InternalEditScope internal(*this);
        const DatasetControlsDisabler frozen(m_nameListTable);
        m_nameListTable.First();
        while (!m_nameListTable.Eof()) {
            SetRowButton(-1, -1);
            m_nameListTable.Next();
        }
    }
    m_nameListTable.First();
}

void NameListEditor::CheckButtonPositions() {
    ResolvePendingRow();
    const PanelConfig panels = m_choices->SelectedPanels();
    QList<int> rows;
    const int btnIndex = m_nameListTable.FieldIndex(kBtnIndex);
    for (int row = 0; row < m_nameListTable.RecordCount(); ++row) {
        const QVariant value = m_nameListTable.RowValue(row, btnIndex);
        rows.append(value.isNull() ? -1 : value.toInt());
    }
    ::CheckButtonPositions(panels.Total(), rows, m_choices->ControlButtonsOn(),
                           m_choices->CancelButton(), m_choices->ManageButton());
    m_nameListTable.First();
}
