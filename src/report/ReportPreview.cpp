#include "ReportPreview.h"

#include "Prompter.h"
#include "ReportRenderer.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

namespace {

const FileDialogRequest kExportPdfDialog{
    QStringLiteral("Export PDF"), QStringLiteral("PDF File|*.pdf"), QStringLiteral("pdf"), false};

}  // namespace

bool ExportReportPdf(const Report& report, QWidget* owner) {
    QString fileName = CurrentPrompter().SaveFileName(owner, kExportPdfDialog);
    if (fileName.isEmpty())
        return false;
    fileName = WithDefaultSuffix(fileName, kExportPdfDialog.defaultSuffix);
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
    auto* exportPdf = new QAction(QStringLiteral("Export PDF"), dialog);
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
