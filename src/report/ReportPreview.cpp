/*
 * Shows a Report in Qt's print preview dialog, adds an Export PDF action and, for
 * ReportWithOption, a check box that rebuilds the report. The report is copied into a shared_ptr
 * held by the paintRequested, export and check-box slots, so it outlives the caller's object.
 * Toggling the box replaces the shared report in place and repaints the preview, so later printing
 * and exporting use the new report. The action and the box get object names so ExportPdfAction and
 * ReportOptionBox can find them.
 */
#include "report/ReportPreview.h"

#include "lang/LanguageTexts.h"
#include "report/ReportRenderer.h"
#include "ui/FileTypes.h"
#include "ui/Prompter.h"

#include <QAction>
#include <QCheckBox>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>

namespace {

// In the language in force when it is asked for.
FileDialogRequest ExportPdfDialog() {
    return {Lang("Btn_ExportPdf"), FileTypes({{"Filter_PdfFile", "*.pdf"}}), QStringLiteral("pdf"),
            false};
}

// The dialog and its slots share one report: the caller's may go away, and the option's check
// box puts a new one in its place.
std::unique_ptr<QPrintPreviewDialog> PreviewOf(std::shared_ptr<Report> shared, QWidget* parent) {
    auto preview = std::make_unique<QPrintPreviewDialog>(parent);
    preview->setWindowTitle(shared->documentTitle);
    // The printer gets its document name and page layout before the first paintRequested.
    if (QPrinter* printer = preview->printer()) {
        printer->setDocName(shared->documentTitle);
        ApplyReportPageLayout(*printer);
    }
    QObject::connect(preview.get(), &QPrintPreviewDialog::paintRequested,
                     [shared](QPrinter* printer) { RenderReport(*shared, *printer); });

    QPrintPreviewDialog* dialog = preview.get();
    auto* exportPdf = new QAction(Lang("Btn_ExportPdf"), dialog);
    exportPdf->setObjectName(QString::fromLatin1(kExportPdfActionName));
    QObject::connect(exportPdf, &QAction::triggered,
                     [shared, dialog] { ExportReportPdf(*shared, dialog); });
    // Without a toolbar the action is still added to the dialog, so ExportPdfAction can find it as
    // a child.
    if (auto* toolBar = dialog->findChild<QToolBar*>()) {
        toolBar->addSeparator();
        toolBar->addAction(exportPdf);
    } else {
        dialog->addAction(exportPdf);
    }
    return preview;
}

}  // namespace

bool ExportReportPdf(const Report& report, QWidget* owner) {
    const FileDialogRequest request = ExportPdfDialog();
    QString fileName = CurrentPrompter().SaveFileName(owner, request);
    // An empty name means the dialog was cancelled: returns false without an error box.
    if (fileName.isEmpty())
        return false;
    fileName = WithDefaultSuffix(fileName, request.defaultSuffix);
    QString error;
    // On failure WriteReportPdf fills `error`, which is shown before returning false.
    if (WriteReportPdf(report, fileName, &error))
        return true;
    CurrentPrompter().ShowErrorBox(error);
    return false;
}

std::unique_ptr<QPrintPreviewDialog> CreateReportPreview(const Report& report, QWidget* parent) {
    return PreviewOf(std::make_shared<Report>(report), parent);
}

std::unique_ptr<QPrintPreviewDialog> CreateReportPreview(const ReportWithOption& source,
                                                         QWidget* parent) {
    // The first report is built with the option's starting state, matching the check box set
    // below.
    auto shared = std::make_shared<Report>(source.build(source.checked));
    auto preview = PreviewOf(shared, parent);
    QPrintPreviewDialog* dialog = preview.get();
    auto* option = new QCheckBox(source.caption, dialog);
    option->setObjectName(QString::fromLatin1(kReportOptionName));
    option->setChecked(source.checked);
    // The dialog is the connection context, so the slot goes away with it. Assigning through the
    // shared pointer lets the paint and export slots see the rebuilt report.
    QObject::connect(option, &QCheckBox::toggled, dialog,
                     [shared, build = source.build, dialog](bool checked) {
                         *shared = build(checked);
                         if (auto* pages = dialog->findChild<QPrintPreviewWidget*>())
                             pages->updatePreview();
                     });
    if (auto* toolBar = dialog->findChild<QToolBar*>()) {
        toolBar->addSeparator();
        toolBar->addWidget(option);
    }
    return preview;
}

QAction* ExportPdfAction(QPrintPreviewDialog& preview) {
    return preview.findChild<QAction*>(QString::fromLatin1(kExportPdfActionName));
}

QCheckBox* ReportOptionBox(QPrintPreviewDialog& preview) {
    return preview.findChild<QCheckBox*>(QString::fromLatin1(kReportOptionName));
}

void ShowReportPreview(const Report& report, QWidget* parent) {
    // The dialog is destroyed as soon as exec returns.
    const std::unique_ptr<QPrintPreviewDialog> preview = CreateReportPreview(report, parent);
    preview->exec();
}

void ShowReportPreview(const ReportWithOption& source, QWidget* parent) {
    const std::unique_ptr<QPrintPreviewDialog> preview = CreateReportPreview(source, parent);
    preview->exec();
}
