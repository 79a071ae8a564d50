#pragma once
// The Debug page (`Page_Debug`): Online Check (0x95) and Diagnose (0x97) of the in-flat
// monitors from a start to an end user code, the result grid with room numbers and names from
// the name list, DIP and online pictures, the voltage columns and the voltage chart after a
// Diagnose, Print (online or diagnose report) and Export (tab-separated text).

#include <QString>

#include <optional>
#include <utility>

#include "ops/DiagnosticOps.h"
#include "report/ReportModel.h"
#include "ui/WorkPageBase.h"

class DebugTableModel;
class QLabel;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTableView;
class VoltageChart;

class DebugPage : public WorkPageBase {
    Q_OBJECT
public:
    DebugPage(PageContext& context, QWidget* parent);

    void ApplyLanguage() override;
    void LinkChanged(bool linked) override;
    void Entered() override;
    bool ShowsUploadButton() const override { return false; }

    void onOnlineCheckClicked();
    void onDiagnoseClicked();
    void onPrintDebugClicked();
    void onExportDebugClicked();

    // The report Print shows for the rows now in the table.
    Report DebugReport() const;
    // Which check filled the table: the voltage columns are visible after a Diagnose.
    MonitorCheckKind ShownKind() const;

private:
    void RunCheck(MonitorCheckKind kind);
    void ResetDebugTable(MonitorCheckKind kind);
    void AppendRow(const MonitorCheckRow& row);
    // The summary line of the check over start..end, in the current language; kept, so that a
    // language switch writes it anew.
    void ShowSummary(int start, int end);
    void UpdateButtons();

    QLabel* m_debugUserCodeCaption = nullptr;
    QSpinBox* m_startAddrEdit = nullptr;
    QLabel* Label3 = nullptr;
    QSpinBox* m_endAddrEdit = nullptr;
    QPushButton* m_onlineCheckButton = nullptr;
    QPushButton* m_diagnoseButton = nullptr;
    QPushButton* m_printDebugButton = nullptr;
    QPushButton* m_exportDebugButton = nullptr;
    QLabel* m_debugSummaryLabel = nullptr;
    QSplitter* m_debugSplitter = nullptr;
    QTableView* m_debugGrid = nullptr;
    VoltageChart* m_voltageChart = nullptr;
    DebugTableModel* m_debugTable = nullptr;
    // The range of the check the summary line is about; none before the first check.
    std::optional<std::pair<int, int>> m_summaryRange;
    bool m_checking = false;
};
