#pragma once
// The report preview: the print preview dialog (print, zoom, page setup, page navigation) with
// an added "Export PDF" action and, for a report made with an option, a check box that makes
// the report again. The report is read-only here. The file name of the export is asked through
// the current Prompter; a failed write is shown with the system's error text.

#include "report/ReportModel.h"

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QPrintPreviewDialog;
class QWidget;

// The objectName of the export action in the preview's tool bar.
inline constexpr const char* kExportPdfActionName = "Act_ExportPdf";
// The objectName of the option's check box in the preview's tool bar.
inline constexpr const char* kReportOptionName = "CB_ReportOption";

// A report made with one option the user may change in the preview (a check box).
struct ReportWithOption {
    QString caption;       // the check box's text
    bool checked = false;  // its state when the preview opens
    std::function<Report(bool checked)> build;
};

// A preview of its own copy of the report, A4 portrait with 10 mm margins to start with.
// Not shown yet: call exec() (ShowReportPreview does).
std::unique_ptr<QPrintPreviewDialog> CreateReportPreview(const Report& report,
                                                         QWidget* parent = nullptr);
// The same for a report with an option: the report is built at once and again, and the pages
// shown again, whenever the check box changes.
std::unique_ptr<QPrintPreviewDialog> CreateReportPreview(const ReportWithOption& source,
                                                         QWidget* parent = nullptr);

// The export action of a preview made by CreateReportPreview.
QAction* ExportPdfAction(QPrintPreviewDialog& preview);
// The option's check box; nullptr for a preview without one.
QCheckBox* ReportOptionBox(QPrintPreviewDialog& preview);

// Asks for a file name and writes the report as PDF; a cancelled dialog does nothing.
// Returns whether a file was written.
bool ExportReportPdf(const Report& report, QWidget* owner = nullptr);

// Shows the preview modally.
void ShowReportPreview(const Report& report, QWidget* parent = nullptr);
void ShowReportPreview(const ReportWithOption& source, QWidget* parent = nullptr);
