#include "ReportPreview.h"

#include "FileTypes.h"
#include "LanguageTexts.h"
#include "Prompter.h"
#include "ReportRenderer.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace {

// In the language in force when it is asked for.
FileDialogRequest ExportPdfDialog() {
    return {Lang("Btn_ExportPdf"), FileTypes({{"Filter_PdfFile", "*.pdf"}}), QStringLiteral("pdf"),
            false};
}

}  // namespace

bool ExportReportPdf(const Report& report, QWidget* owner) {
    const FileDialogRequest request = ExportPdfDialog();
    QString fileName = CurrentPrompter().SaveFileName(owner, request);
    if (fileName.isEmpty())
        return false;
    fileName = WithDefaultSuffix(fileName, request.defaultSuffix);
    QString error;
    if (WriteReportPdf(report, fileName, &error))
        return true;
    CurrentPrompter().ShowErrorBox(error);
    return false;
}

std::unique_ptr<QPrintPreviewDialog> CreateReportPreview(const Report& report, QWidget* parent) {
    // The dialog and its slots share one copy of the report, so the caller's may go away.
    auto shared = std::make_shared<const Report>(report);
    auto preview = std::make_unique<QPrintPreviewDialog>(parent);
    preview->setWindowTitle(report.documentTitle);
    if (QPrinter* printer = preview->printer()) {
        printer->setDocName(report.documentTitle);
        ApplyReportPageLayout(*printer);
    }
    QObject::connect(preview.get(), &QPrintPreviewDialog::paintRequested,
                     [shared](QPrinter* printer) { RenderReport(*shared, *printer); });

    QPrintPreviewDialog* dialog = preview.get();
    auto* exportPdf = new QAction(Lang("Btn_ExportPdf"), dialog);
    exportPdf->setObjectName(QString::fromLatin1(kExportPdfActionName));
    QObject::connect(exportPdf, &QAction::triggered,
                     [shared, dialog] { ExportReportPdf(*shared, dialog); });
    if (auto* toolBar = dialog->findChild<QToolBar*>()) {
        toolBar->addSeparator();
        toolBar->addAction(exportPdf);
    } else {
        dialog->addAction(exportPdf);
    }
    return preview;
}

QAction* ExportPdfAction(QPrintPreviewDialog& preview) {
    return preview.findChild<QAction*>(QString::fromLatin1(kExportPdfActionName));
}

void ShowReportPreview(const Report& report, QWidget* parent) {
    const std::unique_ptr<QPrintPreviewDialog> preview = CreateReportPreview(report, parent);
    preview->exec();
}
