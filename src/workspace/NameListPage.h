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
    void CB_MTypePropertiesChange();
    void CB_E1TypePropertiesChange();
    void CB_E2TypePropertiesChange();
    void Chk_GMButtonClick();
    void Btn_ClearNameListClick();
    void Btn_AutoGridClick();
    void Btn_DownloadMapClick();
    void Btn_DownloadNameListClick();
    void Query_NameListBeforePost();
    void Query_NameListAfterPost();
    void Query_NameListBtnIndexChange();

    // Name list exchange and printing (NameListExchangeActions.cpp).
    void Btn_ExportNameListClick();
    void Btn_ImportNameListClick();
    void Btn_SortByRoomNoClick();
    void Btn_SortByNameClick();
    void Btn_PrintClick();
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
    bool InternalEdit() const { return FInternalEdit; }
    void SetInternalEdit(bool on) { FInternalEdit = on; }

    // The selectors' button numbers: empty when nothing is selected, -1 for "None".
    std::optional<int> CancelButton() const;
    std::optional<int> ManageButton() const;
    const ButtonImageSet& ButtonImages() const { return m_images; }
    const ButtonItemList& ButtonItems() const { return m_items; }
    RecordTableModel* NameListModel() const { return m_model; }

    int FMTypeBtnCount = 0;
    int FE1TypeBtnCount = 0;
    int FE2TypeBtnCount = 0;

    TMySimpleADODataset Query_NameList{QStringLiteral("Query_NameList")};

private:
    NameListGrid* Grid_NameList = nullptr;

    QGroupBox* GB_NameListConfigPanel = nullptr;
    QLabel* Label_PMainPanel = nullptr;
    QLabel* Label_PExtendPanel1 = nullptr;
    QLabel* Label_PExtendPanel2 = nullptr;
    QComboBox* CB_MType = nullptr;
    QComboBox* CB_E1Type = nullptr;
    QComboBox* CB_E2Type = nullptr;
    QLabel* Map_KV450_1 = nullptr;
    QLabel* Map_KV450_2 = nullptr;
    QLabel* Map_KV450_3 = nullptr;
    QCheckBox* Chk_GMButton = nullptr;
    QLabel* Label_PCancelBtn = nullptr;
    QLabel* Label_PManageBtn = nullptr;
    QComboBox* ICB_Cancel = nullptr;
    QComboBox* ICB_GM = nullptr;
    QLabel* Label_PUserCodeStart = nullptr;
    QSpinBox* Edit_StartUserCode = nullptr;
    QPushButton* Btn_AutoGrid = nullptr;
    QPushButton* Btn_ClearNameList = nullptr;

    QPushButton* Btn_Print = nullptr;
    QPushButton* Btn_DownloadMap = nullptr;
    QPushButton* Btn_DownloadNameList = nullptr;
    QPushButton* Btn_ExportNameList = nullptr;
    QPushButton* Btn_ImportNameList = nullptr;
    QPushButton* Btn_SortByRoomNo = nullptr;
    QPushButton* Btn_SortByName = nullptr;

    // Scope in which FInternalEdit is set; the previous value comes back afterwards.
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

    bool FInternalEdit = false;
    bool m_linked = false;
    bool m_panelsAssigned = false;
    ButtonImageSet m_images;
    ButtonItemList m_items;
    QBoxLayout* m_panelButtons = nullptr;
    RecordTableModel* m_model = nullptr;
};
