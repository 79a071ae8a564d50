#pragma once
// The Trace page (`Page_Trace`): Start Trace (0x90), the 100 ms timer moving the captured
// records into the trace table in batches, Stop Trace (0x92) with APP_StopTraceAgain on
// failure, Clear Trace, the trace report and the export. Beyond the table itself: times with
// milliseconds, a grid that follows the newest row while it is scrolled to the bottom, and a
// filter on source, destination and command code that hides rows without removing them.

#include "ReportModel.h"
#include "TraceOps.h"
#include "WorkPageBase.h"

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
    // page in front.
    bool CanLeave() override;
    void Closing() override;

    void Btn_StartTraceClick();
    void Btn_StopTraceClick();
    void Btn_ClearTraceClick();
    void Btn_PrintTraceClick();
    void Btn_ExportTraceClick();
    void TraceTimerTimer();

    const TraceTableModel& Table() const { return *Query_Trace; }
    Report TraceReport() const;

private:
    enum class State { Idle, Tracing, StopFailed };

    TraceLink Link() const;
    void AppendBatch(const TraceRecords& records);
    void ApplyFilter();
    void SetColumnWidths();
    void UpdateButtons();
    void SetState(State state);

    QPushButton* Btn_StartTrace = nullptr;
    QPushButton* Btn_StopTrace = nullptr;
    QPushButton* Btn_ClearTrace = nullptr;
    QPushButton* Btn_PrintTrace = nullptr;
    QPushButton* Btn_ExportTrace = nullptr;
    QLabel* Label_FilterSrc = nullptr;
    QLineEdit* Edit_FilterSrc = nullptr;
    QLabel* Label_FilterDest = nullptr;
    QLineEdit* Edit_FilterDest = nullptr;
    QLabel* Label_FilterCode = nullptr;
    QLineEdit* Edit_FilterCode = nullptr;
    QLabel* Label_TraceNotice = nullptr;
    QTableView* Grid_Trace = nullptr;
    TraceTableModel* Query_Trace = nullptr;
    TraceFilterModel* m_filter = nullptr;
    TraceCaptionModel* Source_Trace = nullptr;
    QTimer* TraceTimer = nullptr;
    State m_state = State::Idle;
};
