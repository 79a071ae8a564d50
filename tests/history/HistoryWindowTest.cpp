// The window records each bus operation into the archive of its settings, as kv450ctl does;
// recording off records nothing; an archive that cannot be opened leaves the operations as
// they are and says so in the status bar.
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include "HistoryTestSupport.h"
#include "device/DeviceFile.h"
#include "device/DeviceRecord.h"
#include "diagnostics/DebugPage.h"
#include "history/HistoryDialog.h"
#include "ops/OperationEntries.h"
#include "ui/DifferencesDialog.h"
#include "workspace/NameListPage.h"
#include "workspace/WorkspaceFrame.h"
#include "workspace/WorkspacePages.h"

namespace {

using Kind = ScriptedPrompter::Kind;

// Drives the main window against the simulated station, so the archive is filled by the window's
// own operations, and then reads the archive back through the fixture.
class HistoryWindowTest : public HistoryFixture {
protected:
    // The window on the simulated station, linked, its new-device question answered.
    void Link() {
        ASSERT_TRUE(MakeFormOnStation());
        ASSERT_TRUE(WaitUntil([&] { return form->DeviceLinked(); }));
        // Linking asks one yes/no question about the new device. Waiting for it before Clear makes
        // later counts of boxes start from zero.
        ASSERT_TRUE(WaitUntil([&] { return prompter.Count(Kind::YesNo) == 1; }));
        prompter.Clear();
    }
    // Every operation of these tests goes through the window's default workspace frame.
    WorkspaceFrame& Workspace() { return *form->DefDeviceWorkFrame(); }

    void Upload() { Workspace().onUploadClicked(); }
    // Flat 1 gets another name, shown on the NameList page and downloaded.
    void DownloadChangedName() {
        // Only flat 1 is renamed.
        for (const auto& entry : Workspace().Device().NameList()) {
            if (entry->Address() == 1)
                entry->SetOwnerName(QStringLiteral("Renamed"));
        }
        // ShowRecord(kRecordAll) puts the edited record onto the pages, so the NameList page
        // downloads the new name.
        Workspace().ShowRecord(kRecordAll);
        // A dynamic_cast to a reference throws std::bad_cast if the page at that index is no
        // NameListPage.
        dynamic_cast<NameListPage&>(*Workspace().Page(PageIndexOf("Page_NameList")))
            .onDownloadNameListClicked();
    }
    void Diagnose() {
        dynamic_cast<DebugPage&>(*Workspace().Page(PageIndexOf("Page_Debug"))).onDiagnoseClicked();
    }
};

// The order matters. The upload gives the workspace its record, the download sends the edited
// copy, and the diagnose reads the monitors. These are the three entries, in that order.
TEST_F(HistoryWindowTest, UploadNameListDownloadAndDiagnoseAreThreeEntries) {
    Link();
    Upload();
    DownloadChangedName();
    Diagnose();
    EXPECT_EQ(prompter.Count(Kind::Error), 0)
        << prompter.Texts(Kind::Error).join('\n').toStdString();

    const std::vector<ArchiveListing> listed = Listed();
    // Listed returns the entries oldest first, so index i matches the i-th operation.
    ASSERT_EQ(listed.size(), 3u);
    // Each entry must carry the serial that the simulated station reports.
    const QString serial = QString::fromLatin1(station.State().serial);
    const struct {
        OperationKind operation;
        SnapshotKind snapshot;
    } expected[] = {{OperationKind::Upload, SnapshotKind::DeviceFile},
                    {OperationKind::Download, SnapshotKind::DeviceFile},
                    {OperationKind::Diagnose, SnapshotKind::None}};
    // The archive keeps words for operation, result and snapshot kind, so the expectations are
    // converted through the same word functions.
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listed[i].operation, OperationWord(expected[i].operation));
        EXPECT_EQ(listed[i].result, ResultWord(OperationResult::Succeeded));
        EXPECT_EQ(listed[i].serial, serial);
        EXPECT_EQ(listed[i].snapshotKind, SnapshotKindWord(expected[i].snapshot));
    }
    // The download's snapshot holds the name sent; the diagnose its readings.
    const std::optional<ArchivedEntry> download = OpenArchive()->Entry(listed[1].id);
    ASSERT_TRUE(download.has_value());
    DeviceRecord sent;
    // The download's snapshot loads back as a device file, and its first name-list item must carry
    // the name that was sent.
    LoadDeviceFileBytes(sent, download->entry.snapshot, QStringLiteral("download"));
    ASSERT_FALSE(NameListItems(sent).empty());
    EXPECT_EQ(NameListItems(sent).front()->OwnerName(), QStringLiteral("Renamed"));
    const std::optional<ArchivedEntry> diagnose = OpenArchive()->Entry(listed[2].id);
    ASSERT_TRUE(diagnose.has_value());
    // The diagnose has no snapshot, but its monitor readings are kept in the entry itself.
    EXPECT_FALSE(diagnose->entry.monitors.empty());

    // The History dialog lists the station and its three entries.
    form->onFileHistory();
    // onFileHistory opens the dialog, and History() returns the one now shown.
    HistoryDialog* history = form->History();
    ASSERT_NE(history, nullptr);
    // A hidden problem label means the archive opened normally.
    EXPECT_TRUE(history->m_problemLabel->isHidden());
    ASSERT_EQ(history->m_stationGrid->rowCount(), 1);
    EXPECT_EQ(Cell(history->m_stationGrid, 0, 0), serial);
    // Column 4 of the station grid counts that station's entries, here 3.
    EXPECT_EQ(Cell(history->m_stationGrid, 0, 4), QStringLiteral("3"));
    ASSERT_EQ(history->m_timelineGrid->rowCount(), 3);
    EXPECT_EQ(Cell(history->m_timelineGrid, 0, 1), Lang("APP_HistOp_upload"));
    EXPECT_EQ(Cell(history->m_timelineGrid, 1, 1), Lang("APP_HistOp_download"));
    EXPECT_EQ(Cell(history->m_timelineGrid, 2, 1), Lang("APP_HistOp_diagnose"));
    EXPECT_EQ(Cell(history->m_timelineGrid, 2, 2), Lang("APP_HistResult_succeeded"));
    // Column 4 of the timeline names the user who ran the operation, which is the login name.
    EXPECT_EQ(Cell(history->m_timelineGrid, 2, 4), LoginName());

    // Upload and download compared: exactly the flat renamed.
    history->m_timelineGrid->selectRow(0);
    history->m_timelineGrid->selectionModel()->select(
        history->m_timelineGrid->model()->index(1, 0),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // On failure the tooltip is printed, because it holds the reason the button is disabled.
    ASSERT_TRUE(history->m_differencesButton->isEnabled())
        << history->m_differencesButton->toolTip().toStdString();
    history->onDifferencesClicked();
    // Only flat 1 was renamed, so there is one row: field "name", key "01", and a new text ending
    // in "Renamed".
    ASSERT_EQ(history->m_differencesGrid->rowCount(), 1);
    EXPECT_EQ(Cell(history->m_differencesGrid, 0, 0), QStringLiteral("name"));
    EXPECT_EQ(Cell(history->m_differencesGrid, 0, 1), QStringLiteral("01"));
    EXPECT_TRUE(Cell(history->m_differencesGrid, 0, 3).endsWith(QStringLiteral("Renamed")));
}

// A snapshot replaces the workspace only after the question about unsaved edits, as File > Open.
TEST_F(HistoryWindowTest, OpenInWorkspaceAsksAboutUnsavedEditsFirst) {
    Link();
    Upload();
    form->onFileHistory();
    HistoryDialog* history = form->History();
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->m_timelineGrid->rowCount(), 1);
    history->m_timelineGrid->selectRow(0);
    ASSERT_TRUE(history->m_openButton->isEnabled())
        << history->m_openButton->toolTip().toStdString();
    // The project name is edited after the upload and the workspace is marked changed, so opening
    // the snapshot must ask first.
    const QString uploaded = Workspace().Device().ProjectName();
    Workspace().Device().SetProjectName(QStringLiteral("Edited"));
    Workspace().ShowRecord(kRecordAll);
    Workspace().SetDataChanged();

    // Cancel must leave the edit in place.
    prompter.PlanYesNoCancel(YesNoCancel::Cancel);
    history->onOpenInWorkspaceClicked();
    EXPECT_EQ(prompter.Count(Kind::YesNoCancel), 1);
    EXPECT_EQ(Workspace().Device().ProjectName(), QStringLiteral("Edited"));

    // No drops the edits without saving, and the snapshot replaces the record. The workspace then
    // counts as changed and has no file path, because nothing was written.
    prompter.PlanYesNoCancel(YesNoCancel::No);
    history->onOpenInWorkspaceClicked();
    EXPECT_EQ(Workspace().Device().ProjectName(), uploaded);
    EXPECT_TRUE(Workspace().DataChanged()) << "a snapshot is not saved anywhere yet";
    EXPECT_TRUE(Workspace().Device().DeviceFile().isEmpty());
}

// Restore to Station puts an archived record back through Compare with Station: the
// differences shown are what changed on the station since, and Apply writes them back.
TEST_F(HistoryWindowTest, RestoreToStationComparesTheArchivedRecordAndWritesItBack) {
    Link();
    Upload();
    const QByteArray uploaded = station.State().projectName;
    // The station changes after the upload, so the archived record and the station differ only in
    // the project name.
    station.UpdateState([](DeviceState& s) { s.projectName = "Changed on site"; });
    form->onFileHistory();
    HistoryDialog* history = form->History();
    ASSERT_NE(history, nullptr);
    ASSERT_EQ(history->m_timelineGrid->rowCount(), 1);
    history->m_timelineGrid->selectRow(0);
    ASSERT_TRUE(history->m_restoreButton->isEnabled())
        << history->m_restoreButton->toolTip().toStdString();

    std::vector<QString> rows;
    // The hook takes the place of showing the differences dialog. It collects each row's group and
    // accepts, as pressing Apply would.
    ScopedFormHook hook([&](BaseForm& shown) {
        auto* dialog = dynamic_cast<DifferencesDialog*>(&shown);
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return int(QDialog::Rejected);
        for (int i = 0; i < dialog->RowCount(); ++i)
            rows.push_back(dialog->GroupOfRow(i));
        return int(QDialog::Accepted);
    });
    prompter.PlanYesNoCancel(YesNoCancel::No);  // the upload's data is not saved in a file
    history->onRestoreClicked();
    QStringList shown;
    for (const auto& box : prompter.History())
        shown << box.text;
    // On failure, the texts of every box shown are printed to explain the extra or missing rows.
    ASSERT_EQ(rows.size(), 1u) << "only the project name changed; boxes: "
                               << shown.join(QLatin1Char('|')).toStdString();
    // Accepting writes the archived name back. WaitUntil polls until the station's state shows it.
    ASSERT_TRUE(WaitUntil([&] { return station.State().projectName == uploaded; }));
    EXPECT_EQ(prompter.Count(Kind::Error), 0);
}

TEST_F(HistoryWindowTest, RecordingOffRecordsNothing) {
    // Recording is turned off before linking, so no operation of this test can record.
    settings->SetRecordHistory(false);
    Link();
    Upload();
    // The upload itself still succeeds and shows its usual message.
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{Lang("APP_UploadSucc")});
    EXPECT_TRUE(Listed().empty());
    // With recording off, not even the archive file is created.
    EXPECT_FALSE(QFile::exists(ArchivePath()));
}

TEST_F(HistoryWindowTest, ArchiveThatCannotBeOpenedLeavesTheUploadAndWarns) {
    // 4096 copies of a single byte form no database, so the archive cannot be opened.
    const QByteArray damaged(4096, '\x5a');
    WriteFile(QStringLiteral("history.sqlite"), damaged);
    Link();
    Upload();
    // The upload is not turned into an error; only the status bar reports that it was not
    // recorded.
    EXPECT_EQ(prompter.Count(Kind::Error), 0);
    EXPECT_EQ(prompter.Texts(Kind::Info), QStringList{Lang("APP_UploadSucc")});
    EXPECT_TRUE(form->statusBar()->currentMessage().startsWith(
        QStringLiteral("not recorded in the history:")))
        << form->statusBar()->currentMessage().toStdString();
    // The file is left as it was for the user to rescue.
    QFile file(ArchivePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The damaged file must be neither overwritten nor replaced.
    EXPECT_EQ(file.readAll(), damaged);

    // The History dialog says why and what to do, and offers nothing else.
    form->onFileHistory();
    HistoryDialog* history = form->History();
    ASSERT_NE(history, nullptr);
    EXPECT_FALSE(history->m_problemLabel->isHidden());
    EXPECT_TRUE(history->m_problemLabel->text().startsWith(Lang("APP_HistUnavailable")));
    EXPECT_TRUE(history->m_problemLabel->text().contains(Lang("APP_HistWhatToDo")));
    // With the problem label shown, the tabs are disabled, so nothing else can be done.
    EXPECT_FALSE(history->m_tabs->isEnabled());
}

}  // namespace
