#pragma once
// The printed reports of the Debug and Trace pages (A4 portrait, 10 mm margins, through the
// report renderer): the online check report (user code, room number, name, online picture,
// DIP picture), the diagnose report (the same with the two voltages before the DIP picture,
// then a page with the voltage chart) and the trace report (the seven columns of the table).
// The two reports of the checks carry the heading line of the station and the footer of
// ReportStamp.h on every page.

#include <vector>

#include "ops/DiagnosticOps.h"
#include "report/ReportModel.h"
#include "report/ReportStamp.h"

class TraceRowStore;

// The report of the check that filled `rows` on `station`, every text in the current language.
Report BuildMonitorReport(MonitorCheckKind kind, const std::vector<MonitorCheckRow>& rows,
                          const ReportStation& station,
                          const ReportStamp& stamp = ReportStamp::Now());

// The report of the trace table, one row per table row.
Report BuildTraceReport(const TraceRowStore& rows);
