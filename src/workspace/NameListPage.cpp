#include "NameListPage.h"

#include "Abort.h"
#include "ButtonCheck.h"
#include "Device.h"
#include "DownloadOps.h"
#include "EnabledWithReason.h"
#include "LanguageTexts.h"
#include "NameListFields.h"
#include "PageContext.h"
#include "RecordTableModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

using namespace NameListFields;

namespace {

QString TwoDigits(int userCode) {
    return QStringLiteral("%1").arg(userCode, 2, 10, QChar(u'0'));
}

// The type a panel box shows; a box without selection counts as no panel.
QString SelectedType(const QComboBox* box) {
    return box->currentIndex() < 0 ? kNoPanel : box->currentText();
}

std::optional<int> SelectedValue(const QComboBox* box) {
    if (box->currentIndex() < 0) {
        return std::nullopt;
    }
    return box->currentData().toInt();
}

void SelectValue(QComboBox* box, int value) {
    box->setCurrentIndex(box->findData(value));
}

}  // namespace

class NameListPage::InternalEditScope {
public:
    explicit InternalEditScope(NameListPage& page) : m_page(page), m_previous(page.FInternalEdit) {
        m_page.FInternalEdit = true;
    }
    ~InternalEditScope() { m_page.FInternalEdit = m_previous; }
    InternalEditScope(const InternalEditScope&) = delete;
    InternalEditScope& operator=(const InternalEditScope&) = delete;

private:
    NameListPage& m_page;
    bool m_previous;
};

NameListPage::NameListPage(PageContext& context, QWidget* parent) : WorkPageBase(context, parent) {
    setObjectName("Page_NameList");
    DeclareTable();
    BuildGrid();

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(BuildConfigPanel());
    right->addLayout(BuildDownloadButtons());
    right->addStretch(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(Grid_NameList, 1);
    top->addLayout(right);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(top, 1);
    layout->addLayout(BuildButtonBar());

    // Design values until the first record is shown: no counts, no pictures, no downloads.
    {
        const QSignalBlocker m(CB_MType), e1(CB_E1Type), e2(CB_E2Type);
        CB_MType->setCurrentText(QStringLiteral("S04"));
        CB_E1Type->setCurrentText(QStringLiteral("S12"));
        CB_E2Type->setCurrentText(kNoPanel);
    }
    SetControlSelectorsEnabled(false, true);
    SetDownloadButtonsEnabled(false);
    InitNameListTable();
    ConnectHandlers();
    ApplyLanguage();
}

NameListPage::~NameListPage() {
    // The grid model observes the table; let it go first.
    Grid_NameList->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
}

void NameListPage::DeclareTable() {
    FieldDef address = TextField(kAddress, 2);
    address.readOnly = true;
    FieldDef dip = TextField(kFDDip, 10);
    dip.readOnly = true;
    Query_NameList.SetFields({address, TextField(kRoomNo, 10), TextField(kName, 20), dip,
                              TextField(kBtnPos, 10), IntegerField(kBtnIndex)});
    Query_NameList.BeforePost = [this](TMySimpleADODataset&) { Query_NameListBeforePost(); };
    Query_NameList.AfterPost = [this](TMySimpleADODataset&) { Query_NameListAfterPost(); };
    Query_NameList.OnFieldChange = [this](TMySimpleADODataset&, const QString& field) {
        if (field == kBtnIndex) {
            Query_NameListBtnIndexChange();
        }
    };
}

void NameListPage::ConnectHandlers() {
    connect(CB_MType, &QComboBox::currentIndexChanged, this,
            [this] { CB_MTypePropertiesChange(); });
    connect(CB_E1Type, &QComboBox::currentIndexChanged, this,
            [this] { CB_E1TypePropertiesChange(); });
    connect(CB_E2Type, &QComboBox::currentIndexChanged, this,
            [this] { CB_E2TypePropertiesChange(); });
    connect(Chk_GMButton, &QCheckBox::clicked, this, [this] { Chk_GMButtonClick(); });
    // Choosing a control button is an edit of the workspace like any other.
    connect(ICB_Cancel, &QComboBox::activated, this, [this] { Context().SetDataChanged(); });
    connect(ICB_GM, &QComboBox::activated, this, [this] { Context().SetDataChanged(); });
    connect(Edit_StartUserCode, &QSpinBox::valueChanged, this,
            [this] { Context().SetDataChanged(); });
    connect(Btn_AutoGrid, &QPushButton::clicked, this, [this] { Btn_AutoGridClick(); });
    connect(Btn_ClearNameList, &QPushButton::clicked, this, [this] { Btn_ClearNameListClick(); });
    connect(Btn_DownloadMap, &QPushButton::clicked, this, [this] { Btn_DownloadMapClick(); });
    connect(Btn_DownloadNameList, &QPushButton::clicked, this,
            [this] { Btn_DownloadNameListClick(); });
    ConnectExchangeButtons();
}

// ---- table ---------------------------------------------------------------------------------

void NameListPage::InitNameListTable() {
    {
        const InternalEditScope internal(*this);
        const DatasetControlsDisabler frozen(Query_NameList);
        Query_NameList.Close();
        Query_NameList.CreateDataSet();
        for (int n = 1; n <= kFlatCount; ++n) {
            Query_NameList.Append();
            Query_NameList.SetFieldAsString(kAddress, TwoDigits(n));
            Query_NameList.SetFieldAsString(kFDDip, QString::number(n));
            Query_NameList.SetFieldAsInteger(kBtnIndex, -1);
            Query_NameList.SetFieldAsString(kBtnPos, QStringLiteral("-1"));
            Query_NameList.Post();
        }
    }
    Query_NameList.First();
}

bool NameListPage::LocateUserCode(int userCode) {
    return Query_NameList.Locate(kAddress, TwoDigits(userCode));
}

void NameListPage::SetRowButton(int btnIndex, int btnPos) {
    Query_NameList.Edit();
    Query_NameList.SetFieldAsInteger(kBtnIndex, btnIndex);
    Query_NameList.SetFieldAsString(kBtnPos, QString::number(btnPos));
    Query_NameList.Post();
}

void NameListPage::Query_NameListBeforePost() {
    if (FInternalEdit) {
        return;
    }
    if (!PendingRowFits()) {
        ShowErrorAndAbort(RowRefusedText());
    }
    Context().SetDataChanged();
}

void NameListPage::Query_NameListAfterPost() {
    Context().SetDataChanged();
}

void NameListPage::Query_NameListBtnIndexChange() {
    const QVariant value = Query_NameList.FieldValue(kBtnIndex);
    const int number = value.isNull() ? -1 : value.toInt();
    const int position = number < 0 ? -1 : SelectedPanels().IndexToPos(number);
    Query_NameList.SetFieldAsString(kBtnPos, QString::number(position));
}

void NameListPage::EditRefused(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const OperationAborted&) {
        // The refusal has shown its message already. The grid gets the keys again (the cell
        // editor is gone once the box has closed), so that Escape reaches the row.
        QTimer::singleShot(0, Grid_NameList, [grid = Grid_NameList] { grid->setFocus(); });
    } catch (const std::exception& e) {
        ShowErrorBox(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowErrorBox(QStringLiteral("Unknown error"));
    }
}

void NameListPage::SyncGridToTable(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const QModelIndex current = Grid_NameList->currentIndex();
    if (current.isValid() && current.row() == row) {
        return;
    }
    const QSignalBlocker blocker(Grid_NameList->selectionModel());
    const int column = current.isValid() ? current.column() : 0;
    Grid_NameList->setCurrentIndex(m_model->index(row, column));
    // With the selection's signals held the view does not scroll by itself.
    Grid_NameList->scrollTo(m_model->index(row, column));
    Grid_NameList->viewport()->update();
}

void NameListPage::ShowPendingRow() {
    const int row = Query_NameList.CurrentRow();
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const QModelIndex index = m_model->index(row, m_model->ColumnOfField(kName));
    {
        const QSignalBlocker blocker(Grid_NameList->selectionModel());
        Grid_NameList->setCurrentIndex(index);
    }
    Grid_NameList->scrollTo(index);
    Grid_NameList->setFocus();
}

void NameListPage::Btn_ClearNameListClick() {
    RunCommand([this] {
        {
            const InternalEditScope internal(*this);
            const DatasetControlsDisabler frozen(Query_NameList);
            Query_NameList.First();
            while (!Query_NameList.Eof()) {
                SetRowButton(-1, -1);
                Query_NameList.Next();
            }
        }
        Query_NameList.First();
    });
}

// ---- panel configuration -------------------------------------------------------------------

PanelConfig NameListPage::SelectedPanels() const {
    return {SelectedType(CB_MType), SelectedType(CB_E1Type), SelectedType(CB_E2Type)};
}

QString NameListPage::CurrentPanelStr() const {
    return SelectedPanels().PanelString();
}

void NameListPage::PanelTypeChanged(QComboBox* box, PanelRole role, int& count, QLabel* picture) {
    if (box->currentIndex() < 0) {
        const QSignalBlocker blocker(box);
        box->setCurrentText(kNoPanel);
    }
    const QString type = SelectedType(box);
    count = PanelButtonCount(role, type);
    picture->setPixmap(QPixmap::fromImage(DrawPanelPicture(type, role)));
}

void NameListPage::CB_MTypePropertiesChange() {
    PanelTypeChanged(CB_MType, PanelRole::Main, FMTypeBtnCount, Map_KV450_1);
    UpdateDownloadButtons();
    Context().SetDataChanged();
}

void NameListPage::CB_E1TypePropertiesChange() {
    PanelTypeChanged(CB_E1Type, PanelRole::Extension, FE1TypeBtnCount, Map_KV450_2);
    if (SelectedType(CB_E1Type) == kNoPanel) {
        if (SelectedType(CB_E2Type) != kNoPanel || CB_E2Type->currentIndex() < 0) {
            const QSignalBlocker blocker(CB_E2Type);
            CB_E2Type->setCurrentText(kNoPanel);
            CB_E2TypePropertiesChange();
        }
        CB_E2Type->setEnabled(false);
    } else {
        CB_E2Type->setEnabled(true);
    }
    UpdateDownloadButtons();
    Context().SetDataChanged();
}

void NameListPage::CB_E2TypePropertiesChange() {
    PanelTypeChanged(CB_E2Type, PanelRole::Extension, FE2TypeBtnCount, Map_KV450_3);
    UpdateDownloadButtons();
    Context().SetDataChanged();
}

void NameListPage::SetControlSelectorsEnabled(bool enabled, bool clearSelection) {
    for (QComboBox* selector : {ICB_Cancel, ICB_GM}) {
        selector->setEnabled(enabled);
        if (clearSelection) {
            selector->setCurrentIndex(-1);
        }
    }
}

void NameListPage::Chk_GMButtonClick() {
    const bool ticked = Chk_GMButton->isChecked();
    SetControlSelectorsEnabled(ticked, !ticked);
    Context().SetDataChanged();
}

std::optional<int> NameListPage::CancelButton() const {
    return SelectedValue(ICB_Cancel);
}

std::optional<int> NameListPage::ManageButton() const {
    return SelectedValue(ICB_GM);
}

void NameListPage::ResetPanelConfig() {
    {
        const QSignalBlocker m(CB_MType), e1(CB_E1Type), e2(CB_E2Type);
        CB_MType->setCurrentText(kNoPanel);
        CB_E1Type->setCurrentText(kNoPanel);
        CB_E2Type->setCurrentText(kNoPanel);
    }
    FMTypeBtnCount = FE1TypeBtnCount = FE2TypeBtnCount = 0;
    m_images = ButtonImageSet{};
    m_items.Clear();
    FillButtonCombo(ICB_Cancel, m_items);
    FillButtonCombo(ICB_GM, m_items);
    InitNameListTable();
}

void NameListPage::RecordChanged(RecordParts parts) {
    if (parts & kRecordNameList)
        ShowNameList();
}

void NameListPage::StoreToRecord() {
    StoreNameList();
}

void NameListPage::ShowNameList() {
    TDevice_KV450& device = Context().Device();
    ResetPanelConfig();

    // A panel string that names no known configuration shows no panels at all.
    const PanelConfig stored = PanelConfigFromString(device.NameListModel());
    {
        const QSignalBlocker m(CB_MType), e1(CB_E1Type), e2(CB_E2Type);
        CB_MType->setCurrentText(stored.main);
        CB_E1Type->setCurrentText(stored.ext1);
        CB_E2Type->setCurrentText(stored.ext2);
    }
    CB_MTypePropertiesChange();
    CB_E1TypePropertiesChange();
    CB_E2TypePropertiesChange();
    BuildButtonImages();

    const PanelConfig shown = SelectedPanels();
    {
        const InternalEditScope internal(*this);
        const DatasetControlsDisabler frozen(Query_NameList);
        for (const TNameListMapItem* entry : NameListItems(device)) {
            if (!entry || entry->Address() < 1 || entry->Address() > kFlatCount ||
                !LocateUserCode(entry->Address())) {
                continue;
            }
            const ButtonAssignment button = StoredButton(shown, entry->BtnIndex(), entry->BtnPos());
            Query_NameList.Edit();
            Query_NameList.SetFieldAsString(kRoomNo, entry->RoomNo());
            Query_NameList.SetFieldAsString(kName, entry->OwnerName());
            Query_NameList.SetFieldAsInteger(kBtnIndex, button.btnIndex);
            Query_NameList.SetFieldAsString(kBtnPos, QString::number(button.btnPos));
            Query_NameList.Post();
        }
    }

    const bool control = device.CancelBtnPos() >= 0 || device.GMBtnPos() >= 0;
    Chk_GMButton->setChecked(control);
    SetControlSelectorsEnabled(control, true);
    const int cancel = shown.PosToIndex(device.CancelBtnPos());
    const int manage = shown.PosToIndex(device.GMBtnPos());
    if (device.CancelBtnPos() >= 0 && cancel >= 1) {
        SelectValue(ICB_Cancel, cancel);
    }
    if (device.GMBtnPos() >= 0 && manage >= 1) {
        SelectValue(ICB_GM, manage);
    }

    FMTypeBtnCount = shown.MainCount();
    FE1TypeBtnCount = shown.Ext1Count();
    FE2TypeBtnCount = shown.Ext2Count();
    SetDownloadButtonsEnabled(FMTypeBtnCount + FE1TypeBtnCount + FE2TypeBtnCount >= 1);
    Query_NameList.First();
}

void NameListPage::StoreNameList() {
    TDevice_KV450& device = Context().Device();
    // A row still being edited is posted first; a row the table refuses is settled with the
    // user (discard its edit, or go back to it and stop the caller here).
    ResolvePendingRow();

    const PanelConfig panels = SelectedPanels();
    device.SetNameListModel(panels.PanelString());
    device.ClearNameList();
    const int address = Query_NameList.FieldIndex(kAddress);
    const int roomNo = Query_NameList.FieldIndex(kRoomNo);
    const int name = Query_NameList.FieldIndex(kName);
    const int btnIndex = Query_NameList.FieldIndex(kBtnIndex);
    const int btnPos = Query_NameList.FieldIndex(kBtnPos);
    for (int row = 0; row < Query_NameList.RecordCount(); ++row) {
        auto item = std::make_unique<TNameListMapItem>();
        item->SetOwnerName(Query_NameList.RowValue(row, name).toString());
        item->SetAddress(Query_NameList.RowValue(row, address).toString().toInt());
        item->SetRoomNo(Query_NameList.RowValue(row, roomNo).toString());
        const QVariant index = Query_NameList.RowValue(row, btnIndex);
        const QVariant pos = Query_NameList.RowValue(row, btnPos);
        const int position = pos.isNull() ? -1 : pos.toString().toInt();
        // A button number whose position is unknown names no button on the door station.
        item->SetBtnIndex(position < 0 || index.isNull() ? -1 : index.toInt());
        item->SetBtnPos(position);
        device.AddNameListItem(std::move(item));
    }
    const auto positionOf = [&panels](std::optional<int> button) {
        return button && *button >= 0 ? panels.IndexToPos(*button) : -1;
    };
    device.SetCancelBtnPos(positionOf(CancelButton()));
    device.SetGMBtnPos(positionOf(ManageButton()));
    Query_NameList.First();
}

// ---- call-button layout --------------------------------------------------------------------

void NameListPage::BuildButtonImages() {
    const PanelConfig panels = SelectedPanels();
    m_images = BuildButtonImageSet(panels.main, panels.ext1, panels.ext2);
    m_items.Clear();
    for (int n = 1; n <= m_images.Count(); ++n) {
        m_items.Add({n, QString(), QPixmap::fromImage(m_images.small[n - 1]),
                     QPixmap::fromImage(m_images.large[n - 1])});
    }
    m_items.Add({-1, QString(), {}, {}});
    RefreshItemTexts();
    FillButtonCombo(ICB_Cancel, m_items);
    FillButtonCombo(ICB_GM, m_items);
    const QSize small = m_items.SmallSize();
    if (small.isValid()) {
        const QSize icon(small.width() * kSelectorIconHeight / small.height(), kSelectorIconHeight);
        ICB_Cancel->setIconSize(icon);
        ICB_GM->setIconSize(icon);
    }
    Grid_NameList->viewport()->update();
}

void NameListPage::RefreshItemTexts() {
    ButtonItemList texts;
    for (const ButtonItem& item : m_items.Items()) {
        ButtonItem copy = item;
        copy.text = QLatin1Char(' ') +
                    (item.value < 0 ? Lang("APP_None") : LangNumber("APP_BtnPosIndex", item.value));
        texts.Add(std::move(copy));
    }
    m_items = std::move(texts);
    for (QComboBox* selector : {ICB_Cancel, ICB_GM}) {
        for (int i = 0; i < selector->count(); ++i) {
            if (const ButtonItem* item = m_items.Find(selector->itemData(i).toInt())) {
                selector->setItemText(i, item->text);
            }
        }
    }
    Grid_NameList->viewport()->update();
}

void NameListPage::SetDownloadButtonsEnabled(bool enabled) {
    m_panelsAssigned = enabled;
    ShowDownloadButtonsState();
}

void NameListPage::ShowDownloadButtonsState() {
    // Both downloads need a linked station and buttons assigned for the panels shown.
    // Without buttons assigned for the panels shown, Button Auto Position is what to do.
    const QString reason = !m_linked           ? NoStationReason()
                           : !m_panelsAssigned ? QStringLiteral("%1 (%2)").arg(
                                                     Lang("APP_NoneButton"), Lang("Btn_AutoGrid"))
                                               : QString();
    for (QPushButton* button : {Btn_DownloadMap, Btn_DownloadNameList})
        SetEnabledWithReason(button, reason.isEmpty(), reason);
}

void NameListPage::LinkChanged(bool linked) {
    m_linked = linked;
    ShowDownloadButtonsState();
}

void NameListPage::UpdateDownloadButtons() {
    SetDownloadButtonsEnabled(CurrentPanelStr() == Context().SavePanelStr());
}

void NameListPage::Btn_AutoGridClick() {
    RunCommand([this] {
        const PanelConfig panels = SelectedPanels();
        const bool control = Chk_GMButton->isChecked();
        const AutoAssignment assignment =
            AutoAssignButtons(panels, Edit_StartUserCode->value(), control);
        if (assignment.tooManyButtons) {
            ShowErrorAndAbort(Lang("APP_BtnCountExceed"));
        }
        if (assignment.start != Edit_StartUserCode->value()) {
            Edit_StartUserCode->setValue(assignment.start);
        }
        SetControlSelectorsEnabled(control, true);
        BuildButtonImages();
        {
            const InternalEditScope internal(*this);
            {
                const DatasetControlsDisabler frozen(Query_NameList);
                Query_NameList.First();
                while (!Query_NameList.Eof()) {
                    const int userCode = Query_NameList.FieldAsString(kAddress).toInt();
                    ButtonAssignment button;
                    if (userCode >= 1 && userCode <= kFlatCount) {
                        button = assignment.rows[userCode - 1];
                    }
                    SetRowButton(button.btnIndex, button.btnPos);
                    Query_NameList.Next();
                }
            }
            LocateUserCode(assignment.start);
        }
        if (control) {
            if (assignment.cancelButton) {
                SelectValue(ICB_Cancel, *assignment.cancelButton);
            }
            if (assignment.manageButton) {
                SelectValue(ICB_GM, *assignment.manageButton);
            }
        }
        SetDownloadButtonsEnabled(true);
        Context().SetSavePanelStr(panels.PanelString());
        Context().SetDataChanged();
    });
}

void NameListPage::CheckButtonPositions() {
    ResolvePendingRow();
    const PanelConfig panels = SelectedPanels();
    QList<int> rows;
    const int btnIndex = Query_NameList.FieldIndex(kBtnIndex);
    for (int row = 0; row < Query_NameList.RecordCount(); ++row) {
        const QVariant value = Query_NameList.RowValue(row, btnIndex);
        rows.append(value.isNull() ? -1 : value.toInt());
    }
    ::CheckButtonPositions(panels.Total(), rows, Chk_GMButton->isChecked(), CancelButton(),
                           ManageButton());
    Query_NameList.First();
}

// ---- downloads -----------------------------------------------------------------------------

void NameListPage::Btn_DownloadMapClick() {
    RunStationCommand(
        Context(), "APP_DownloadSucc",
        [this] {
            StoreNameList();
            DownloadButtonMap(Context().Runner(), Context().Device());
        },
        [this] { CheckButtonPositions(); });
}

void NameListPage::Btn_DownloadNameListClick() {
    RunStationCommand(
        Context(), "APP_DownloadSucc",
        [this] {
            StoreNameList();
            DownloadNameListAndUpdate(Context().Runner(), Context().Device(), Context().Progress(),
                                      [](const QString& key) {
                                          const ArrowCursor arrow;
                                          return ConfirmYesNo(Lang(key.toLatin1().constData()));
                                      });
        },
        [this] { CheckButtonPositions(); });
}
