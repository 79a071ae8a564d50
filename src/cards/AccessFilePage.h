#pragma once
// The File Operation sub-page of the Access Control page: a card list edited offline and kept
// in a card file, merged from files, CSV files and the station, scanned card by card at the
// station's reader, and downloaded to the station in one go.

#include "CardFileList.h"

#include <QString>
#include <QWidget>

class CardGridModel;
class CardReaderPoll;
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

    // When the list has unsaved changes: Yes saves, No goes on, Cancel (or a cancelled save
    // dialog) ends the calling command silently.
    void QuerySaveAccessFile();
    bool AccessFileChanged() const { return FAccessFileChange; }
    const CardFileList& Cards() const { return m_list; }
    const QString& CurrentFile() const { return FCurrAccessFile; }

    void Btn_NewAccessFileClick();
    void Btn_OpenAccessFileClick();
    void Btn_SaveAccessFileClick();
    void Btn_SaveAsAccessFileClick();
    void Btn_ImportfromdeviceClick();
    void Btn_ImportfromFileClick();
    void Btn_ImportCardCsvClick();
    void Btn_ExportCardCsvClick();
    void Btn_AccessFileAddClick();
    void Btn_AccessFileDeleteClick();
    void Btn_ClearFileCardClick();
    void Btn_DownloadFileClick();
    // Enter in the quick scan input.
    void QuickScanInput();
    void Chk_ScanFromDeviceClick();

private:
    void BuildLayout();  // AccessFilePageLayout.cpp
    void ResetAccessFile();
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

    PageContext& m_context;
    CardFileList m_list;
    CardGridModel* m_model = nullptr;
    CardReaderPoll* ScanTimer = nullptr;
    QString FCurrAccessFile;
    bool FAccessFileChange = false;

    QLabel* Label_PCurrFileName = nullptr;
    QLabel* Label_CurrentAccessFile = nullptr;
    QLabel* Label_PTotalCardCount = nullptr;
    QLabel* Label_CardCount = nullptr;
    QGroupBox* GB_CardList = nullptr;
    QTableView* Grid_Access = nullptr;
    QLabel* Label_PQuickScanInput = nullptr;
    QLabel* Label_PCardNo = nullptr;
    QLineEdit* Edit_QuickCardNo = nullptr;
    QLabel* Label_PUserCode = nullptr;
    QComboBox* CB_QuickUserCode = nullptr;
    QCheckBox* Chk_ScanFromDevice = nullptr;
    QPushButton* Btn_NewAccessFile = nullptr;
    QPushButton* Btn_OpenAccessFile = nullptr;
    QPushButton* Btn_SaveAccessFile = nullptr;
    QPushButton* Btn_SaveAsAccessFile = nullptr;
    QPushButton* Btn_Importfromdevice = nullptr;
    QPushButton* Btn_ImportfromFile = nullptr;
    QPushButton* Btn_ImportCardCsv = nullptr;
    QPushButton* Btn_ExportCardCsv = nullptr;
    QPushButton* Btn_AccessFileAdd = nullptr;
    QPushButton* Btn_AccessFileDelete = nullptr;
    QPushButton* Btn_ClearFileCard = nullptr;
    QPushButton* Btn_DownloadFile = nullptr;
};
