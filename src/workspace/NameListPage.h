#pragma once
// The NameList page: the name list of the 32 flats (NameListEditor: the grid, its rows, export,
// import, sorting) beside the panel set-up (PanelSetupBox: panel types, pictures, control
// buttons, automatic button layout), with what needs both: the two downloads, printing, and the
// name list part of the record shown and stored.
//
// Used by the frame:
//   ShowNameList()      record -> page (panels, table, control buttons)
//   StoreNameList()     page -> record (before saving, printing, downloading)

#include "report/ReportModel.h"
#include "ui/WorkPageBase.h"

#include <memory>

class NameListEditor;
class PanelSetupBox;
class QLayout;
class QPushButton;

class NameListPage : public WorkPageBase {
    Q_OBJECT
public:
    NameListPage(PageContext& context, QWidget* parent);
    ~NameListPage() override;

    void ApplyLanguage() override;
    void RecordChanged(RecordParts parts) override;
    void StoreToRecord() override;
    void LinkChanged(bool linked) override;
    void SettleEdits() override;
    bool CanUndo() const override;
    void Undo() override;

    void ShowNameList();
    void StoreNameList();

    NameListEditor& Editor() const { return *m_editor; }
    PanelSetupBox& Panels() const { return *m_panels; }

    // Handlers.
    void onDownloadMapClicked();
    void onDownloadNameListClicked();
    void onPrintClicked();
    // The record made current (every page stored), then the device report of it: the flats in
    // use, or all 32.
    Report BuildPrintReport(bool allFlats = false);

private:
    void StoreForPrint();
    // The device report of the record as it is (nothing stored).
    Report PrintReportOf(bool allFlats);

    QLayout* BuildDownloadButtons();
    void ShowDownloadButtonsState();

    std::unique_ptr<NameListEditor> m_editor;
    PanelSetupBox* m_panels = nullptr;
    QPushButton* m_downloadMapButton = nullptr;
    QPushButton* m_downloadNameListButton = nullptr;
    QPushButton* m_printButton = nullptr;
    bool m_linked = false;
};
