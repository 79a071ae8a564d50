#include "NameListPage.h"

#include "Abort.h"
#include "ButtonCheck.h"
#include "DeviceRecord.h"
#include "DownloadOps.h"
#include "LanguageTexts.h"
#include "NameListFields.h"
#include "PageContext.h"
#include "RecordTableModel.h"
#include "StationCommand.h"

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
    explicit InternalEditScope(NameListPage& page) : m_page(page), m_previous(page.m_internalEdit) {
        m_page.m_internalEdit = true;
    }
    ~InternalEditScope() { m_page.m_internalEdit = m_previous; }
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
    top->addWidget(m_nameListGrid, 1);
    top->addLayout(right);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(top, 1);
    layout->addLayout(BuildButtonBar());

    // Design values until the first record is shown: no counts, no pictures, no downloads.
    {
        const QSignalBlocker m(m_mTypeCombo), e1(m_e1TypeCombo), e2(m_e2TypeCombo);
        m_mTypeCombo->setCurrentText(QStringLiteral("S04"));
        m_e1TypeCombo->setCurrentText(QStringLiteral("S12"));
        m_e2TypeCombo->setCurrentText(kNoPanel);
    }
    SetControlSelectorsEnabled(false, true);
    SetDownloadButtonsEnabled(false);
    InitNameListTable();
    ConnectHandlers();
    ApplyLanguage();
}

NameListPage::~NameListPage() {
    // The grid model observes the table; let it go first.
    m_nameListGrid->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
}

void NameListPage::DeclareTable() {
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

void NameListPage::ConnectHandlers() {
    connect(m_mTypeCombo, &QComboBox::currentIndexChanged, this,
            [this] { onMTypeChanged(); });
    connect(m_e1TypeCombo, &QComboBox::currentIndexChanged, this,
            [this] { onE1TypeChanged(); });
    connect(m_e2TypeCombo, &QComboBox::currentIndexChanged, this,
            [this] { onE2TypeChanged(); });
    connect(m_gmButtonCheck, &QCheckBox::clicked, this, [this] { onGMButtonClicked(); });
    // Choosing a control button is an edit of the workspace like any other.
    connect(m_cancelButtonCombo, &QComboBox::activated, this, [this] { Context().SetDataChanged(); });
    connect(m_manageButtonCombo, &QComboBox::activated, this, [this] { Context().SetDataChanged(); });
    connect(m_startUserCodeEdit, &QSpinBox::valueChanged, this,
            [this] { Context().SetDataChanged(); });
    connect(m_autoGridButton, &QPushButton::clicked, this, [this] { onAutoGridClicked(); });
    connect(m_clearNameListButton, &QPushButton::clicked, this, [this] { onClearNameListClicked(); });
    connect(m_downloadMapButton, &QPushButton::clicked, this, [this] { onDownloadMapClicked(); });
    connect(m_downloadNameListButton, &QPushButton::clicked, this,
            [this] { onDownloadNameListClicked(); });
    ConnectExchangeButtons();
}

// ---- table ---------------------------------------------------------------------------------

void NameListPage::InitNameListTable() {
    {
        const InternalEditScope internal(*this);
        const DatasetControlsDisabler frozen(m_nameListTable);
        m_nameListTable.Close();
        m_nameListTable.CreateDataSet();
        for (int n = 1; n <= kFlatCount; ++n) {
            m_nameListTable.Append();
            m_nameListTable.SetFieldAsString(kAddress, TwoDigits(n));
            m_nameListTable.SetFieldAsString(kFDDip, QString::number(n));
            m_nameListTable.SetFieldAsInteger(kBtnIndex, -1);
            m_nameListTable.SetFieldAsString(kBtnPos, QStringLiteral("-1"));
            m_nameListTable.Post();
        }
    }
    m_nameListTable.First();
}

bool NameListPage::LocateUserCode(int userCode) {
    return m_nameListTable.Locate(kAddress, TwoDigits(userCode));
}

void NameListPage::SetRowButton(int btnIndex, int btnPos) {
    m_nameListTable.Edit();
    m_nameListTable.SetFieldAsInteger(kBtnIndex, btnIndex);
    m_nameListTable.SetFieldAsString(kBtnPos, QString::number(btnPos));
    m_nameListTable.Post();
}

void NameListPage::onNameListBeforePost() {
    if (m_internalEdit) {
        return;
    }
    if (!PendingRowFits()) {
        ShowErrorAndAbort(RowRefusedText());
    }
    Context().SetDataChanged();
}

void NameListPage::onNameListAfterPost() {
    Context().SetDataChanged();
}

void NameListPage::onNameListBtnIndexChanged() {
    const QVariant value = m_nameListTable.FieldValue(kBtnIndex);
    const int number = value.isNull() ? -1 : value.toInt();
    const int position = number < 0 ? -1 : SelectedPanels().IndexToPos(number);
    m_nameListTable.SetFieldAsString(kBtnPos, QString::number(position));
}

void NameListPage::EditRefused(std::exception_ptr error) {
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

void NameListPage::SyncGridToTable(int row) {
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

void NameListPage::ShowPendingRow() {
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

void NameListPage::onClearNameListClicked() {
    RunCommand([this] {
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
    });
}

// ---- panel configuration -------------------------------------------------------------------

PanelConfig NameListPage::SelectedPanels() const {
    return {SelectedType(m_mTypeCombo), SelectedType(m_e1TypeCombo), SelectedType(m_e2TypeCombo)};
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

void NameListPage::onMTypeChanged() {
    PanelTypeChanged(m_mTypeCombo, PanelRole::Main, m_mTypeBtnCount, m_mainPanelPicture);
    UpdateDownloadButtons();
    Context().SetDataChanged();
}

void NameListPage::onE1TypeChanged() {
    PanelTypeChanged(m_e1TypeCombo, PanelRole::Extension, m_e1TypeBtnCount, m_ext1PanelPicture);
    if (SelectedType(m_e1TypeCombo) == kNoPanel) {
        if (SelectedType(m_e2TypeCombo) != kNoPanel || m_e2TypeCombo->currentIndex() < 0) {
            const QSignalBlocker blocker(m_e2TypeCombo);
            m_e2TypeCombo->setCurrentText(kNoPanel);
            onE2TypeChanged();
        }
        m_e2TypeCombo->setEnabled(false);
    } else {
        m_e2TypeCombo->setEnabled(true);
    }
    UpdateDownloadButtons();
    Context().SetDataChanged();
}

void NameListPage::onE2TypeChanged() {
    PanelTypeChanged(m_e2TypeCombo, PanelRole::Extension, m_e2TypeBtnCount, m_ext2PanelPicture);
    UpdateDownloadButtons();
    Context().SetDataChanged();
}

void NameListPage::SetControlSelectorsEnabled(bool enabled, bool clearSelection) {
    for (QComboBox* selector : {m_cancelButtonCombo, m_manageButtonCombo}) {
        selector->setEnabled(enabled);
        if (clearSelection) {
            selector->setCurrentIndex(-1);
        }
    }
}

void NameListPage::onGMButtonClicked() {
    const bool ticked = m_gmButtonCheck->isChecked();
    SetControlSelectorsEnabled(ticked, !ticked);
    Context().SetDataChanged();
}

std::optional<int> NameListPage::CancelButton() const {
    return SelectedValue(m_cancelButtonCombo);
}

std::optional<int> NameListPage::ManageButton() const {
    return SelectedValue(m_manageButtonCombo);
}

void NameListPage::ResetPanelConfig() {
    {
        const QSignalBlocker m(m_mTypeCombo), e1(m_e1TypeCombo), e2(m_e2TypeCombo);
        m_mTypeCombo->setCurrentText(kNoPanel);
        m_e1TypeCombo->setCurrentText(kNoPanel);
        m_e2TypeCombo->setCurrentText(kNoPanel);
    }
    m_mTypeBtnCount = m_e1TypeBtnCount = m_e2TypeBtnCount = 0;
    m_images = ButtonImageSet{};
    m_items.Clear();
    FillButtonCombo(m_cancelButtonCombo, m_items);
    FillButtonCombo(m_manageButtonCombo, m_items);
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
    DeviceRecord& device = Context().Device();
    ResetPanelConfig();

    // A panel string that names no known configuration shows no panels at all.
    const PanelConfig stored = PanelConfigFromString(device.NameListModel());
    {
        const QSignalBlocker m(m_mTypeCombo), e1(m_e1TypeCombo), e2(m_e2TypeCombo);
        m_mTypeCombo->setCurrentText(stored.main);
        m_e1TypeCombo->setCurrentText(stored.ext1);
        m_e2TypeCombo->setCurrentText(stored.ext2);
    }
    onMTypeChanged();
    onE1TypeChanged();
    onE2TypeChanged();
    BuildButtonImages();

    const PanelConfig shown = SelectedPanels();
    {
        const InternalEditScope internal(*this);
        const DatasetControlsDisabler frozen(m_nameListTable);
        for (const NameEntry* entry : NameListItems(device)) {
            if (!entry || entry->Address() < 1 || entry->Address() > kFlatCount ||
                !LocateUserCode(entry->Address())) {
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

    const bool control = device.CancelBtnPos() >= 0 || device.GMBtnPos() >= 0;
    m_gmButtonCheck->setChecked(control);
    SetControlSelectorsEnabled(control, true);
    const int cancel = shown.PosToIndex(device.CancelBtnPos());
    const int manage = shown.PosToIndex(device.GMBtnPos());
    if (device.CancelBtnPos() >= 0 && cancel >= 1) {
        SelectValue(m_cancelButtonCombo, cancel);
    }
    if (device.GMBtnPos() >= 0 && manage >= 1) {
        SelectValue(m_manageButtonCombo, manage);
    }

    m_mTypeBtnCount = shown.MainCount();
    m_e1TypeBtnCount = shown.Ext1Count();
    m_e2TypeBtnCount = shown.Ext2Count();
    SetDownloadButtonsEnabled(m_mTypeBtnCount + m_e1TypeBtnCount + m_e2TypeBtnCount >= 1);
    m_nameListTable.First();
}

void NameListPage::StoreNameList() {
    DeviceRecord& device = Context().Device();
    // A row still being edited is posted first; a row the table refuses is settled with the
    // user (discard its edit, or go back to it and stop the caller here).
    ResolvePendingRow();

    const PanelConfig panels = SelectedPanels();
    device.SetNameListModel(panels.PanelString());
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
    const auto positionOf = [&panels](std::optional<int> button) {
        return button && *button >= 0 ? panels.IndexToPos(*button) : -1;
    };
    device.SetCancelBtnPos(positionOf(CancelButton()));
    device.SetGMBtnPos(positionOf(ManageButton()));
    m_nameListTable.First();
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
    FillButtonCombo(m_cancelButtonCombo, m_items);
    FillButtonCombo(m_manageButtonCombo, m_items);
    const QSize small = m_items.SmallSize();
    if (small.isValid()) {
        const QSize icon(small.width() * kSelectorIconHeight / small.height(), kSelectorIconHeight);
        m_cancelButtonCombo->setIconSize(icon);
        m_manageButtonCombo->setIconSize(icon);
    }
    m_nameListGrid->viewport()->update();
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
    for (QComboBox* selector : {m_cancelButtonCombo, m_manageButtonCombo}) {
        for (int i = 0; i < selector->count(); ++i) {
            if (const ButtonItem* item = m_items.Find(selector->itemData(i).toInt())) {
                selector->setItemText(i, item->text);
            }
        }
    }
    m_nameListGrid->viewport()->update();
}

void NameListPage::SetDownloadButtonsEnabled(bool enabled) {
    m_panelsAssigned = enabled;
    ShowDownloadButtonsState();
}

void NameListPage::ShowDownloadButtonsState() {
    // Both downloads need a linked station and buttons assigned for the panels shown.
    // Without buttons assigned for the panels shown, Button Auto Position is what to do.
    QString unassigned;
    if (!m_panelsAssigned)
        unassigned = QStringLiteral("%1 (%2)").arg(Lang("APP_NoneButton"), Lang("Btn_AutoGrid"));
    for (QPushButton* button : {m_downloadMapButton, m_downloadNameListButton})
        EnableForStation(button, m_linked, unassigned);
}

void NameListPage::LinkChanged(bool linked) {
    m_linked = linked;
    ShowDownloadButtonsState();
}

void NameListPage::UpdateDownloadButtons() {
    SetDownloadButtonsEnabled(CurrentPanelStr() == Context().SavePanelStr());
}

void NameListPage::onAutoGridClicked() {
    RunCommand([this] {
        const PanelConfig panels = SelectedPanels();
        const bool control = m_gmButtonCheck->isChecked();
        const AutoAssignment assignment =
            AutoAssignButtons(panels, m_startUserCodeEdit->value(), control);
        if (assignment.tooManyButtons) {
            ShowErrorAndAbort(Lang("APP_BtnCountExceed"));
        }
        if (assignment.start != m_startUserCodeEdit->value()) {
            m_startUserCodeEdit->setValue(assignment.start);
        }
        SetControlSelectorsEnabled(control, true);
        BuildButtonImages();
        {
            const InternalEditScope internal(*this);
            {
                const DatasetControlsDisabler frozen(m_nameListTable);
                m_nameListTable.First();
                while (!m_nameListTable.Eof()) {
                    const int userCode = m_nameListTable.FieldAsString(kAddress).toInt();
                    ButtonAssignment button;
                    if (userCode >= 1 && userCode <= kFlatCount) {
                        button = assignment.rows[userCode - 1];
                    }
                    SetRowButton(button.btnIndex, button.btnPos);
                    m_nameListTable.Next();
                }
            }
            LocateUserCode(assignment.start);
        }
        if (control) {
            if (assignment.cancelButton) {
                SelectValue(m_cancelButtonCombo, *assignment.cancelButton);
            }
            if (assignment.manageButton) {
                SelectValue(m_manageButtonCombo, *assignment.manageButton);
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
    const int btnIndex = m_nameListTable.FieldIndex(kBtnIndex);
    for (int row = 0; row < m_nameListTable.RecordCount(); ++row) {
        const QVariant value = m_nameListTable.RowValue(row, btnIndex);
        rows.append(value.isNull() ? -1 : value.toInt());
    }
    ::CheckButtonPositions(panels.Total(), rows, m_gmButtonCheck->isChecked(), CancelButton(),
                           ManageButton());
    m_nameListTable.First();
}

// ---- downloads -----------------------------------------------------------------------------

void NameListPage::onDownloadMapClicked() {
    StationCommand download;
    download.prepare = [this] { CheckButtonPositions(); };
    download.operation = [this] {
        StoreNameList();
        DownloadButtonMap(Context().Runner(), Context().Device());
    };
    download.successKey = "APP_DownloadSucc";
    RunStationCommand(Context(), download);
}

void NameListPage::onDownloadNameListClicked() {
    StationCommand download;
    download.prepare = [this] { CheckButtonPositions(); };
    download.operation = [this] {
        StoreNameList();
        DownloadNameListAndUpdate(Context().Runner(), Context().Device(), Context().Progress(),
                                  [](const QString& key) {
                                      const ArrowCursor arrow;
                                      return ConfirmYesNo(Lang(key.toLatin1().constData()));
                                  });
    };
    download.successKey = "APP_DownloadSucc";
    RunStationCommand(Context(), download);
}
