#pragma once
// The File Operation sub-page of the Access Control page: a card list edited offline and kept
// in a card file, merged from files, CSV files and the station, scanned card by card at the
// station's reader, and downloaded to the station in one go.

#include "device/CardCompare.h"
#include "ops/CardFileList.h"

#include <QString>
#include <QWidget>

#include <optional>

class CardGridModel;
class CardReaderPoll;
class DifferencesDialog;
class PageContext;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class AccessFilePage : public QWidget {
    Q_OBJECT
public:
    AccessFilePage(PageContext& context, QWidget* parent);
    void ApplyLanguage();
    // The user code texts follow the record's name list.
    void RefreshUserCodes();
    void LinkChanged(bool linked);
    // The sub-page has come to the front: a card swiped earlier is forgotten.
    void Shown();
    void Closing();

    // When the list has unsaved changes: Yes saves, No goes on, Cancel (the default; or a
    // cancelled save dialog) ends the calling command silently.
    void QuerySaveAccessFile();
    bool AccessFileChanged() const { return m_accessFileChange; }
    const CardFileList& Cards() const { return m_list; }
    const QString& CurrentFile() const { return m_currentAccessFile; }

    void onNewAccessFileClicked();
    void onOpenAccessFileClicked();
    void onSaveAccessFileClicked();
    void onSaveAsAccessFileClicked();
    void onImportFromDeviceClicked();
    void onImportFromFileClicked();
    void onImportCardCsvClicked();
    void onExportCardCsvClicked();
    void onAccessFileAddClicked();
    void onAccessFileDeleteClicked();
    void onClearFileCardClicked();
    void onDownloadFileClicked();
    // Compare with Station and Synchronise (AccessFileSync.cpp).
    void onCompareCardsClicked();
    void onSyncCardsClicked();
    // Enter in the quick scan input.
    void QuickScanInput();
    void onScanFromDeviceClicked();

private:
    void BuildLayout();  // AccessFilePageLayout.cpp
    void ResetAccessFile();
    // New and Open: QuerySaveAccessFile with how many cards No discards.
    void QuerySaveBeforeDiscarding();
    void AskToSave(const QString& question);
    // Posts what the grid is editing before the list is used (saved, exported, downloaded): a
    // pending row that was never filled in is dropped; a row the checks refuse has said why,
    // and the command ends silently so that it can be mended.
    void PostEdits();
    // An append that brings master cards (a backup, the station): the list keeps its own
    // unless the user takes the imported ones (No is the default).
    void OfferImportedMasters(const MasterCards& imported);
    void WriteAccessFile(const QString& fileName);
    // Save inside a command: aborts silently when the save dialog is cancelled.
    void SaveAccessFile();
    // After a merge: what was added and what was not.
    void ReportAppend(const CardFileList::AppendResult& result);
    void ListChanged();
    void UpdateCount();
    void SetCurrentFile(const QString& fileName);
    void RowRefused(const QString& key);
    void UpdateLinkedButtons();
    bool ScanGate() const;
    // The station's cards read with progress and Cancel; nothing when the read did not end.
    std::optional<CardHolding> ReadCardsForCompare();

    PageContext& m_context;
    CardFileList m_list;
    CardGridModel* m_model = nullptr;
    CardReaderPoll* m_scanTimer = nullptr;
    QString m_currentAccessFile;
    bool m_accessFileChange = false;
    int m_rowsRefused = 0;  // the row checks' refusals so far

    QLabel* m_currentFileNameCaption = nullptr;
    QLabel* m_currentAccessFileLabel = nullptr;
    QLabel* m_totalCardCountCaption = nullptr;
    QLabel* m_cardCountLabel = nullptr;
    QGroupBox* m_cardListGroup = nullptr;
    QTableView* m_accessGrid = nullptr;
    QLabel* m_quickScanInputCaption = nullptr;
    QLabel* m_cardNoCaption = nullptr;
    QLineEdit* m_quickCardNoEdit = nullptr;
    QLabel* m_userCodeCaption = nullptr;
    QComboBox* m_quickUserCodeCombo = nullptr;
    QCheckBox* m_scanFromDeviceCheck = nullptr;
    QPushButton* m_newAccessFileButton = nullptr;
    QPushButton* m_openAccessFileButton = nullptr;
    QPushButton* m_saveAccessFileButton = nullptr;
    QPushButton* m_saveAsAccessFileButton = nullptr;
    QPushButton* m_importFromDeviceButton = nullptr;
    QPushButton* m_importFromFileButton = nullptr;
    QPushButton* m_importCardCsvButton = nullptr;
    QPushButton* m_exportCardCsvButton = nullptr;
    QPushButton* m_accessFileAddButton = nullptr;
    QPushButton* m_accessFileDeleteButton = nullptr;
    QPushButton* m_clearFileCardButton = nullptr;
    QPushButton* m_downloadFileButton = nullptr;
    QPushButton* m_compareCardsButton = nullptr;
    QPushButton* m_syncCardsButton = nullptr;
};

// The card differences as the dialog's rows, grouped: only in the list, only on the station,
// another user code, the master cards (user codes with their flats from `device`).
void FillCardDifferences(DifferencesDialog& dialog, const CardComparison& comparison,
                         const DeviceRecord& device);
