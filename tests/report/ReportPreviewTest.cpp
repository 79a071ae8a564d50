// The report preview: its pages, and the "Export PDF" action with a scripted file dialog.

#include "report/ReportPreview.h"
#include "report/ReportRenderer.h"
#include "support/PdfText.h"
#include "support/WindowTestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Three bands: a label/value line, an explicit page break and a second label/value line. The break
// makes two pages. The part title must also appear on the second page, which the export test
// checks.
Report TwoPageReport() {
    Report report;
    report.documentTitle = QStringLiteral("Preview");
    ReportPart& part = report.parts.emplace_back();
    part.title = QStringLiteral("PREVIEW TITLE");
    part.AddLabelValue(QStringLiteral("Label"), QStringLiteral("Value"));
    part.AddPageBreak();
    part.AddLabelValue(QStringLiteral("Second"), QStringLiteral("Page"));
    return report;
}

class ReportPreviewTest : public WindowTest {};

// The report exists only inside the inner scope and is destroyed before the preview opens. A
// preview that only referred to the caller's report would render from a dead object, so two pages
// prove it renders its own copy.
TEST_F(ReportPreviewTest, ShowsThePagesOfItsOwnCopyOfTheReport) {
    std::unique_ptr<QPrintPreviewDialog> preview;
    {
        const Report report = TwoPageReport();
        preview = CreateReportPreview(report);
    }  // the caller's report is gone; the preview keeps its own
    preview->open();
    auto* widget = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(widget, nullptr);
    // updatePreview makes the widget lay out the pages now, so pageCount reads the rendered
    // report.
    widget->updatePreview();
    EXPECT_EQ(widget->pageCount(), 2);
    preview->close();
}

TEST_F(ReportPreviewTest, ExportPdfWritesTheChosenFile) {
    const auto preview = CreateReportPreview(TwoPageReport());
    QAction* action = ExportPdfAction(*preview);
    ASSERT_NE(action, nullptr);
    ASSERT_NE(preview->findChild<QToolBar*>(), nullptr);
    EXPECT_TRUE(preview->findChild<QToolBar*>()->actions().contains(action));

    // The chosen name has no suffix, and the file read back is that name plus ".pdf", so the
    // export must append the extension itself.
    const QString chosen = dir.filePath(QStringLiteral("export"));  // suffix added
    // The scripted prompter answers the next save-file question with this path instead of showing
    // a dialog.
    prompter.PlanSaveFile(chosen);
    action->trigger();
    EXPECT_EQ(prompter.Count(ScriptedPrompter::Kind::Error), 0);
    const QStringList pages = PdfPageTexts(chosen + QStringLiteral(".pdf"));
    ASSERT_EQ(pages.size(), 2);
    // Index 1 is the page after the break, so the part title is repeated there.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("PREVIEW TITLE")));
}

TEST_F(ReportPreviewTest, TheOptionsCheckBoxMakesTheReportAgain) {
    // One page without the option, three with it.
    std::vector<bool> built;
    ReportWithOption source;
    source.caption = QStringLiteral("All of it");
    // Each call records its flag. Without the flag it keeps only the first band, which gives one
    // page. With the flag it keeps all bands and adds a further break and band, which gives three
    // pages.
    source.build = [&built](bool all) {
        built.push_back(all);
        Report report = TwoPageReport();
        ReportPart& part = report.parts.front();
        part.bands.resize(all ? part.bands.size() : 1);
        if (all) {
            part.AddPageBreak();
            part.AddLabelValue(QStringLiteral("Third"), QStringLiteral("Page"));
        }
        return report;
    };
    const auto preview = CreateReportPreview(source);
    QCheckBox* option = ReportOptionBox(*preview);
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->text(), QStringLiteral("All of it"));
    EXPECT_FALSE(option->isChecked());
    EXPECT_TRUE(preview->findChild<QToolBar*>()->isAncestorOf(option));
    preview->open();
    auto* widget = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(widget, nullptr);
    widget->updatePreview();
    EXPECT_EQ(widget->pageCount(), 1);

    // Checking the box rebuilds the report with true and refreshes the widget without another
    // updatePreview call. built then holds exactly two calls: false for the first layout and true
    // for the check.
    option->setChecked(true);
    EXPECT_EQ(widget->pageCount(), 3);
    EXPECT_EQ(built, (std::vector<bool>{false, true}));
    // The export writes the report as the preview shows it.
    const QString chosen = dir.filePath(QStringLiteral("all.pdf"));
    prompter.PlanSaveFile(chosen);
    // The export after the check must write three pages, so it exports the current build, not the
    // one made when the preview was created.
    ExportPdfAction(*preview)->trigger();
    EXPECT_EQ(PdfPageTexts(chosen).size(), 3);

    option->setChecked(false);
    EXPECT_EQ(widget->pageCount(), 1);
    preview->close();
    // A report without an option has no check box.
    EXPECT_EQ(ReportOptionBox(*CreateReportPreview(TwoPageReport())), nullptr);
}

TEST_F(ReportPreviewTest, CancelWritesNothingAndAFailedWriteShowsTheSystemError) {
    const Report report = TwoPageReport();
    // No planned answer: the dialog is cancelled.
    EXPECT_FALSE(ExportReportPdf(report));
    EXPECT_EQ(prompter.Count(ScriptedPrompter::Kind::SaveFile), 1);
    EXPECT_EQ(prompter.Count(ScriptedPrompter::Kind::Error), 0);

    // The folders below dir do not exist, so writing this path fails.
    const QString target = dir.filePath(QStringLiteral("missing/folder/report.pdf"));
    prompter.PlanSaveFile(target);
    EXPECT_FALSE(ExportReportPdf(report));
    const QStringList errors = prompter.Texts(ScriptedPrompter::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(target));
    // Opening the same path again reproduces the system error text. The shown message must name
    // the target and end with that text.
    QFile probe(target);
    ASSERT_FALSE(probe.open(QIODevice::WriteOnly));
    EXPECT_TRUE(errors[0].endsWith(probe.errorString())) << errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(target));
}

}  // namespace
