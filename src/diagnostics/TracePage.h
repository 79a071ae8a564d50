#pragma once
// The Trace page (`Page_Trace`): Start Trace (0x90), the 100 ms timer moving the captured
// records into the trace table in batches, Stop Trace (0x92) with APP_StopTraceAgain on
// failure, Clear Trace, the trace report and the export. Beyond the table itself: times with
// milliseconds, a grid that follows the newest row while it is scrolled to the bottom, a
// filter on source, destination and command code that hides rows without removing them, the
// trace frames that arrived damaged (counted in the notice, shown on request), and an export
// of the rows shown or of all rows.

#include "ops/TraceOps.h"
#include "report/ReportModel.h"
#include "ui/WorkPageBase.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class TraceCaptionModel;
class TraceFilterModel;
class TraceTableModel;

class TracePage : public WorkPageBase {
    Q_OBJECT
public:
    TracePage(PageContext& context, QWidget* parent);

    void ApplyLanguage() override;
    void LinkChanged(bool linked) override;
    void Entered() override;
    bool ShowsUploadButton() const override { return false; }
    // Leaving while Stop Trace is available stops the trace first; a failed stop keeps the
    // page in front. With the link gone the trace ends here without the stop (nothing could
    // carry it) and the page says so in its notice.
    bool CanLeave() override;
    void Closing() override;

    void onStartTraceClicked();
    void onStopTraceClicked();
    void onClearTraceClicked();
    void onPrintTraceClicked();
    void onExportTraceClicked();
    void onTraceTimer();

    const TraceTableModel& Table() const { return *m_traceTable; }
    Report TraceReport() const;

private:
    enum class State { Idle, Tracing, StopFailed };

    TraceLink Link() const;
    void AppendBatch(const TraceRecords& records);
    void ApplyFilter();
    // The notice under the filter: rows dropped, damaged frames, a trace ended without a stop.
    void ShowNotice();
    void SetColumnWidths();
    void UpdateButtons();
    void SetState(State state);

    QPushButton* m_startTraceButton = nullptr;
    QPushButton* m_stopTraceButton = nullptr;
    QPushButton* m_clearTraceButton = nullptr;
    QPushButton* m_printTraceButton = nullptr;
    QPushButton* m_exportTraceButton = nullptr;
    QLabel* m_filterSrcLabel = nullptr;
    QLineEdit* m_filterSrcEdit = nullptr;
    QLabel* m_filterDestLabel = nullptr;
    QLineEdit* m_filterDestEdit = nullptr;
    QLabel* m_filterCodeLabel = nullptr;
    QLineEdit* m_filterCodeEdit = nullptr;
    QCheckBox* m_showDamagedCheck = nullptr;
    QCheckBox* m_exportShownCheck = nullptr;
    QLabel* m_traceNoticeLabel = nullptr;
    QTableView* m_traceGrid = nullptr;
    TraceTableModel* m_traceTable = nullptr;
    TraceFilterModel* m_filter = nullptr;
    TraceCaptionModel* m_traceSource = nullptr;
    QTimer* m_traceTimer = nullptr;
    State m_state = State::Idle;
    bool m_rowsDropped = false;       // the table has dropped its oldest rows since Clear
    bool m_endedWithoutStop = false;  // the last trace ended with the link gone
};
