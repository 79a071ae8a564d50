#include "DiagnosticReports.h"

#include "DipPictures.h"
#include "LanguageTexts.h"
#include "OnlinePictures.h"
#include "TraceRows.h"
#include "VoltageChart.h"

namespace {

// 32 rows fit on one page.
constexpr double kCheckRowMm = 7.4;
// The chart page: the chart over the page's width.
constexpr double kChartHeightMm = 120;
constexpr double kChartWidthMm = 190;

ReportPicture OnlinePicture(MonitorState state) {
    return ReportPicture(
        [state](QPainter& painter, const QRectF& target) {
            PaintOnlinePicture(painter, state, target);
        },
        QSizeF(kOnlineGridSize));
}

ReportPicture DipPicture(int userCode) {
    return ReportPicture(
        [userCode](QPainter& painter, const QRectF& target) {
            PaintDipPicture(painter, userCode, target);
        },
        QSizeF(kDipPrintSize));
}

ReportPart ChartPart(const std::vector<MonitorCheckRow>& rows) {
    ReportPart part;
    part.title = Lang("Label_DiagnoseReport_Title");
    const VoltageChartTexts texts = VoltageChartTexts::Current();
    part.AddRow({ReportCell(ReportPicture(
                    [rows, texts](QPainter& painter, const QRectF& target) {
                        PaintVoltageChart(painter, target, rows, texts);
                    },
                    QSizeF(kChartWidthMm, kChartHeightMm)))},
                kChartHeightMm);
    return part;
}

}  // namespace

Report BuildMonitorReport(MonitorCheckKind kind, const std::vector<MonitorCheckRow>& rows) {
    const bool diagnose = kind == MonitorCheckKind::Diagnose;
    Report report;
    ReportPart& table = report.parts.emplace_back();
    table.ruled = true;
    if (diagnose) {
        table.title = Lang("Label_DiagnoseReport_Title");
        table.columns = {{Lang("Label_DiagnoseReport_UserCode"), 1.0, Qt::AlignHCenter},
                         {Lang("Label_DiagnoseReport_RoomNo"), 1.2, Qt::AlignLeft},
                         {Lang("Label_DiagnoseReport_Name"), 2.2, Qt::AlignLeft},
                         {Lang("Label_DiagnoseReport_Online"), 1.6, Qt::AlignLeft},
                         {Lang("Label_DiagnoseReport_WorkVoltage"), 1.2, Qt::AlignHCenter},
                         {Lang("Label_DiagnoseReport_StandByVoltage"), 1.2, Qt::AlignHCenter},
                         {Lang("Label_DiagnoseReport_Dip"), 1.3, Qt::AlignHCenter}};
    } else {
        table.title = Lang("Label_OnlineReport_Title");
        table.columns = {{Lang("Label_OnlineReport_UserCode"), 1.0, Qt::AlignHCenter},
                         {Lang("Label_OnlineReport_RoomNo"), 1.4, Qt::AlignLeft},
                         {Lang("Label_OnlineReport_Name"), 2.8, Qt::AlignLeft},
                         {Lang("Label_DiagnoseReport_Online"), 1.8, Qt::AlignLeft},
                         {Lang("Label_OnlineReport_MonitorDip"), 1.4, Qt::AlignHCenter}};
    }
    report.documentTitle = table.title;
    for (const MonitorCheckRow& row : rows) {
        std::vector<ReportCell> cells = {
            ReportCell(row.Address()), ReportCell(row.roomNo), ReportCell(row.name),
            ReportCell(OnlinePicture(row.online), MonitorStateText(row.online))};
        if (diagnose) {
            cells.emplace_back(MonitorVoltageText(row.workVoltage));
            cells.emplace_back(MonitorVoltageText(row.standbyVoltage));
        }
        cells.emplace_back(DipPicture(row.userCode));
        table.AddRow(std::move(cells), kCheckRowMm);
    }
    if (diagnose && !rows.empty())
        report.parts.push_back(ChartPart(rows));
    return report;
}

Report BuildTraceReport(const TraceRowStore& rows) {
    Report report;
    report.documentTitle = Lang("Label_TraceReport_Title");
    ReportPart& table = report.parts.emplace_back();
    table.title = Lang("Label_TraceReport_Title");
    table.columns = {{Lang("Label_TraceReport_Number"), 1.0, Qt::AlignHCenter},
                     {Lang("Label_TraceReport_Time"), 1.6, Qt::AlignHCenter},
                     {Lang("Label_TraceReport_Statu"), 1.1, Qt::AlignHCenter},
                     {Lang("Label_TraceReport_SourceAddr"), 1.1, Qt::AlignHCenter},
                     {Lang("Label_TraceReport_DestAddr"), 1.3, Qt::AlignHCenter},
                     {Lang("Label_TraceReport_Code"), 0.9, Qt::AlignHCenter},
                     {Lang("Label_TraceReport_CmdData"), 3.0, Qt::AlignHCenter}};
    const TraceStatusTexts texts = TraceStatusTexts::Current();
    for (qsizetype i = 0; i < rows.Size(); ++i) {
        const QStringList fields = TraceRowFields(rows.At(i), texts);
        std::vector<ReportCell> cells(fields.begin(), fields.end());
        table.AddRow(std::move(cells));
    }
    return report;
}
