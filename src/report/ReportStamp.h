#pragma once
// What the pages of a report say about where they come from, in the current language: the
// heading line under the title (project name, block name and the station's serial number) and
// the footer (when the report was made, the operator's login name, the serial number, "page N
// of M"). The configuration report and the reports of the Debug page carry both.

#include "report/ReportModel.h"

#include <QDateTime>
#include <QString>

class DeviceRecord;

// The station a report is about; an empty field is not known (the serial number of a record
// read from a file).
struct ReportStation {
    QString projectName;
    QString blockName;
    QString serialNo;
};

ReportStation ReportStationOf(const DeviceRecord& device);

// When and by whom a report was made.
struct ReportStamp {
    QDateTime madeAt;
    QString operatorLogin;  // empty when it cannot be found

    // Now, by the user running the program.
    static ReportStamp Now();
};

// The login name of the user running the program: the account's name, else $LOGNAME or $USER;
// empty when none is known.
QString OperatorLoginName();

// "Project Name: Harbour View   Block Name: Block C   Serial No.: 1217123456"; what is not known
// is left out, and nothing known gives an empty line.
QString ReportHeadingLine(const ReportStation& station);

// "Created: 2025-03-01 14:05   Operator: jdoe   Serial No.: 1217123456" with "Page %d of %d";
// the operator and the serial number only when known. The time is written the same way in
// every language (year-month-day, 24 hours).
ReportFooter ReportFooterFor(const ReportStation& station, const ReportStamp& stamp);
