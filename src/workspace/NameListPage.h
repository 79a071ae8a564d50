#pragma once
// The NameList page (Page_NameList): the 32 flats in one grid (user code, room number, name,
// DIP switch picture, call button), the button panel configuration, the automatic button
// layout and the two downloads.
//
// Used by the frame:
//   ShowNameList()      record -> page (panels, table, control buttons)
//   StoreNameList()     page -> record (before saving, printing, downloading)
//   CurrentPanelStr()   panel string of the three selected types

#include "ButtonLayout.h"
#include "ButtonPictures.h"
#include "NameListGrid.h"
#include "RecordTable.h"
#include "ReportModel.h"
#include "WorkPageBase.h"

#include <QString>

#include <optional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QPushButton;
class QSpinBox;
class RecordTableModel;

class NameListPage : public WorkPageBase {
    Q_OBJECT
public:
    // The control button selectors show the button pictures at this height.
    static constexpr int kSelectorIconHeight = 34;

    NameListPage(PageContext& context, QWidget* parent);
    ~NameListPage() override;

    void ApplyLanguage() override;
    void RecordChanged(RecordParts parts) override;
    void StoreToRecord() override;
    void LinkChanged(bool linked) override;
    void SettleEdits() override { ResolvePendingRow(); }

    // The table and the panel configuration.
    void InitNameListTable();
    void ResetPanelConfig();
    void ShowNameList();
    void StoreNameList();
    QString CurrentPanelStr() const;
    PanelConfig SelectedPanels() const;

    // The call-button layout.
    void BuildButtonImages();
    void UpdateDownloadButtons();
    // Stops the running operation with a message when the assignment cannot be sent.
    void CheckButtonPositions();

    // Handlers.
    void onMTypeChanged();
    void onE1TypeChanged();
    void onE2TypeChanged();
    void onGMButtonClicked();
    void onClearNameListClicked();
    void onAutoGridClicked();
    void onDownloadMapClicked();
    void onDownloadNameListClicked();
    void onNameListBeforePost();
    void onNameListAfterPost();
    void onNameListBtnIndexChanged();

    // Name list exchange and printing (NameListExchangeActions.cpp).
    void onExportNameListClicked();
    void onImportNameListClicked();
    void onSortByRoomNoClicked();
    void onSortByNameClicked();
    void onPrintClicked();
    // The record made current (every page stored), then the device report of it.
    Report BuildPrintReport();
    // A row still being edited: posted when the table takes it; a row it would refuse (too
    // long) is named in a question: discard its edit and go on, or go back to it (the command
    // is then abandoned). Every store, check and download calls it first.
    void ResolvePendingRow();
    // Escape: the row being edited gets its stored values back.
    void CancelPendingRow();

    // Set while the program itself writes rows: no length check before a post. Import and sort
    // of the name list use it too.
    bool InternalEdit() const { return m_internalEdit; }
    void SetInternalEdit(bool on) { m_internalEdit = on; }

    // The selectors' button numbers: empty when nothing is selected, -1 for "None".
    std::optional<int> CancelButton() const;
    std::optional<int> ManageButton() const;
    const ButtonImageSet& ButtonImages() const { return m_images; }
    const ButtonItemList& ButtonItems() const { return m_items; }
    RecordTableModel* NameListModel() const { return m_model; }

    int m_mTypeBtnCount = 0;
    int m_e1TypeBtnCount = 0;
    int m_e2TypeBtnCount = 0;

    RecordTable m_nameListTable{QStringLiteral("Query_NameList")};

private:
    NameListGrid* m_nameListGrid = nullptr;

    QGroupBox* m_nameListConfigPanelGroup = nullptr;
    QLabel* m_mainPanelCaption = nullptr;
    QLabel* m_extendPanel1Caption = nullptr;
    QLabel* m_extendPanel2Caption = nullptr;
    QComboBox* m_mTypeCombo = nullptr;
    QComboBox* m_e1TypeCombo = nullptr;
    QComboBox* m_e2TypeCombo = nullptr;
    QLabel* m_mainPanelPicture = nullptr;
    QLabel* m_ext1PanelPicture = nullptr;
    QLabel* m_ext2PanelPicture = nullptr;
    QCheckBox* m_gmButtonCheck = nullptr;
    QLabel* m_cancelBtnCaption = nullptr;
    QLabel* m_manageBtnCaption = nullptr;
    QComboBox* m_cancelButtonCombo = nullptr;
    QComboBox* m_manageButtonCombo = nullptr;
    QLabel* m_userCodeStartCaption = nullptr;
    QSpinBox* m_startUserCodeEdit = nullptr;
    QPushButton* m_autoGridButton = nullptr;
    QPushButton* m_clearNameListButton = nullptr;

    QPushButton* m_printButton = nullptr;
    QPushButton* m_downloadMapButton = nullptr;
    QPushButton* m_downloadNameListButton = nullptr;
    QPushButton* m_exportNameListButton = nullptr;
    QPushButton* m_importNameListButton = nullptr;
    QPushButton* m_sortByRoomNoButton = nullptr;
    QPushButton* m_sortByNameButton = nullptr;

    // Scope in which m_internalEdit is set; the previous value comes back afterwards.
    class InternalEditScope;

    void DeclareTable();
    void BuildGrid();
    // Column widths: the standard ones, wider where a caption of the language in force needs.
    void FitGridColumns();
    // The auto-assign and clear buttons side by side, or one above the other when their texts
    // need more than the panel's width.
    void ArrangePanelButtons();
    QWidget* BuildConfigPanel();
    QLayout* BuildDownloadButtons();
    QLayout* BuildButtonBar();
    void ConnectHandlers();
    void PanelTypeChanged(QComboBox* box, PanelRole role, int& count, QLabel* picture);
    void SetDownloadButtonsEnabled(bool enabled);
    void ShowDownloadButtonsState();
    void SetControlSelectorsEnabled(bool enabled, bool clearSelection);
    void RefreshItemTexts();
    void SetRowButton(int btnIndex, int btnPos);
    bool LocateUserCode(int userCode);
    void SyncGridToTable(int row);
    void EditRefused(std::exception_ptr error);
    void ConnectExchangeButtons();
    bool PendingRowFits() const;
    QString PendingRowText() const;
    QString RowRefusedText() const;
    // Brings the table's current row into view in the grid, with the focus.
    void ShowPendingRow();

    bool m_internalEdit = false;
    bool m_linked = false;
    bool m_panelsAssigned = false;
    ButtonImageSet m_images;
    ButtonItemList m_items;
    QBoxLayout* m_panelButtons = nullptr;
    RecordTableModel* m_model = nullptr;
};
