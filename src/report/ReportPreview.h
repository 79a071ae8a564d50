#pragma once
// The report preview: the print preview dialog (print, zoom, page setup, page navigation) with
// an added "Export PDF" action. The report is read-only here. The file name of the export is
// asked through the current Prompter; a failed write is shown with the system's error text.

#include "ReportModel.h"

#include <memory>

class QAction;
class QPrintPreviewDialog;
class QWidget;

// The objectName of the export action in the preview's tool bar.
inline constexpr const char* kExportPdfActionName = "Act_ExportPdf";

// A preview of its own copy of the report, A4 portrait with 10 mm margins to start with.
// Not shown yet: call exec() (ShowReportPreview does).
std::unique_ptr<QPrintPreviewDialog> CreateReportPreview(const Report& report,
                                                         QWidget* parent = nullptr);

// The export action of a preview made by CreateReportPreview.
QAction* ExportPdfAction(QPrintPreviewDialog& preview);

// Asks for a file name and writes the report as PDF; a cancelled dialog does nothing.
// Returns whether a file was written.
bool ExportReportPdf(const Report& report, QWidget* owner = nullptr);

// Shows the preview modally.
void ShowReportPreview(const Report& report, QWidget* parent = nullptr);
