/*
 * Builds the printable reports for the monitor checks and for the bus trace as Report objects made
 * of parts, columns and rows. BuildMonitorReport writes one ruled table whose columns depend on
 * whether the rows come from a diagnose. For a diagnose with rows it adds a second part holding
 * the voltage chart. Every part gets the station heading and the report gets a footer.
 * BuildTraceReport fills a single table from the trace store's text fields. Pictures are lambdas
 * that paint into the rectangle they are given.
 */
#include "diagnostics/DiagnosticReports.h"

#include "diagnostics/OnlinePictures.h"
#include "diagnostics/VoltageChart.h"
#include "lang/LanguageTexts.h"
#include "ops/TraceRows.h"
#include "report/DeviceReportSources.h"

namespace {

// The online picture beside its word: no taller than a line or two of text, so the word has
// room in every language.
constexpr double kOnlinePictureMm = 6.0;
// The chart page: the chart over the page's width.
constexpr double kChartHeightMm = 120;
constexpr double kChartWidthMm = 190;

// The state is captured by value. The grid picture's size serves as the picture's natural size.
ReportPicture OnlinePicture(MonitorState state) {
    return ReportPicture(
        [state](QPainter& painter, const QRectF& target) {
            PaintOnlinePicture(painter, state, target);
        },
        QSizeF(kOnlineGridSize));
}

// The rows and the current language's chart texts are copied into the lambda, so the chart is
// painted from the rows as they were when the report was built.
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

Report BuildMonitorReport(MonitorCheckKind kind, const std::vector<MonitorCheckRow>& rows,
                          const ReportStation& station, const ReportStamp& stamp) {
    // The diagnose layout has seven columns and the online-check layout five. The cells built
    // below follow the same order.
    const bool diagnose = kind == MonitorCheckKind::Diagnose;
    Report report;
    ReportPart& table = report.parts.emplace_back();
    table.ruled = true;
    if (diagnose) {
        table.title = Lang("Label_DiagnoseReport_Title");
        // The voltage columns wide enough for the long words of some languages' captions.
        table.columns = {{Lang("Label_DiagnoseReport_UserCode"), 1.2, Qt::AlignHCenter},
                         {Lang("Label_DiagnoseReport_RoomNo"), 1.1, Qt::AlignLeft},
                         {Lang("Label_DiagnoseReport_Name"), 1.5, Qt::AlignLeft},
                         {Lang("Label_DiagnoseReport_Online"), 1.4, Qt::AlignLeft},
                         {Lang("Label_DiagnoseReport_WorkVoltage"), 1.5, Qt::AlignHCenter},
                         {Lang("Label_DiagnoseReport_StandByVoltage"), 1.5, Qt::AlignHCenter},
                         {Lang("Label_DiagnoseReport_Dip"), 1.25, Qt::AlignHCenter}};
    } else {
        table.title = Lang("Label_OnlineReport_Title");
        table.columns = {{Lang("Label_OnlineReport_UserCode"), 1.0, Qt::AlignHCenter},
                         {Lang("Label_OnlineReport_RoomNo"), 1.4, Qt::AlignLeft},
                         {Lang("Label_OnlineReport_Name"), 2.8, Qt::AlignLeft},
                         {Lang("Label_DiagnoseReport_Online"), 1.8, Qt::AlignLeft},
                         {Lang("Label_OnlineReport_MonitorDip"), 1.4, Qt::AlignHCenter}};
    }
    // The document carries the table's title, in the current language.
    report.documentTitle = table.title;
    for (const MonitorCheckRow& row : rows) {
        // Address, room, name and online state come first, then the two voltages for a diagnose
        // only, then the DIP picture last. A diagnose row therefore has seven cells and an
        // online-check row five, one per column.
        std::vector<ReportCell> cells = {
            ReportCell(row.Address()), ReportCell(row.roomNo), ReportCell(row.name),
            ReportCell(OnlinePicture(row.online), MonitorStateText(row.online))};
        // Caps the online picture at 6 mm, so the state word beside it keeps its room.
        cells.back().pictureMaxMm = kOnlinePictureMm;
        if (diagnose) {
            cells.emplace_back(MonitorVoltageText(row.workVoltage));
            cells.emplace_back(MonitorVoltageText(row.standbyVoltage));
        }
        cells.emplace_back(DipReportPicture(row.userCode));
        table.AddRow(std::move(cells), kDipRowMm);
    }
    // The chart part is left out when a diagnose produced no rows.
    if (diagnose && !rows.empty())
        report.parts.push_back(ChartPart(rows));
    const QString heading = ReportHeadingLine(station);
    for (ReportPart& part : report.parts)
        part.subtitle = heading;
    report.footer = ReportFooterFor(station, stamp);
    return report;
}

// Builds only a table, with no heading and no footer. Each row's seven text fields come from
// TraceRowFields, using the status texts of the current language.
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
