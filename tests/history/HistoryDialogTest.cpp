// The History dialog over an archive the test fills itself, the History settings dialog and the
// setting in Config.xml.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeZone>

#include "HistoryTestSupport.h"
#include "device/DeviceFile.h"
#include "device/DeviceRecord.h"
#include "history/HistoryDialog.h"
#include "history/VoltageHistoryChart.h"
#include "ops/OperationEntries.h"
#include "shell/HistorySettingsDialog.h"
#include "support/SampleRecord.h"
#include "ui/EnabledWithReason.h"

namespace {

// Serial given to the station of each diagnose entry.
const QString kSerial = QStringLiteral("1217000042");

// Fills the archive directly through Archive::Record instead of through the window, then opens
// HistoryDialog on the fixture's location and drives its widgets and slots.
class HistoryDialogTest : public HistoryFixture {
protected:
    // An upload of the sample record, with flats `renamed` given another name.
    OperationEntry UploadEntry(std::initializer_list<int> renamed, int minutesLater) {
        // Starts from the sample record and renames each flat whose address is listed. For
        // example, {5, 17} turns flats 5 and 17 into "New 5" and "New 17" and leaves every other
        // flat as the sample has it.
        DeviceRecord device;
        FillSampleRecord(device);
        for (const auto& entry : device.NameList()) {
            if (std::find(renamed.begin(), renamed.end(), entry->Address()) != renamed.end())
                entry->SetOwnerName(QStringLiteral("New %1").arg(entry->Address()));
        }
        OperationEntry entry = EntryFromOutcome(OperationKind::Upload, nullptr, "read");
        // minutesLater sets the minute after nine UTC, so the entries of one test sort by it. It
        // must stay below 60, or QTime is invalid.
        entry.timeUtc = QDateTime(QDate(2026, 3, 1), QTime(9, minutesLater), QTimeZone::utc());
        // The snapshot is taken after the renaming, so it holds the edited names that the
        // differences view compares.
        AttachDeviceSnapshot(entry, device);
        return entry;
    }
    OperationEntry DiagnoseEntry(double work, double standby, int minutesLater) {
        OperationEntry entry = EntryFromOutcome(OperationKind::Diagnose, nullptr, "diagnosed");
        entry.timeUtc = QDateTime(QDate(2026, 3, 2), QTime(9, minutesLater), QTimeZone::utc());
        entry.station = {kSerial, QStringLiteral("KV450-A"), {}, {}};
        // User code 3 is online with the given work and standby voltages. User code 4 is offline
        // and has no reading in either field.
        entry.monitors = {{3, MonitorState::Online, work, standby},
                          {4, MonitorState::Offline, std::nullopt, std::nullopt}};
        return entry;
    }
    void Fill(const std::vector<OperationEntry>& entries) {
        const std::unique_ptr<Archive> archive = OpenArchive();
        // Stops the test unless the archive can be written, so an empty timeline later cannot come
        // from a read-only or failed archive.
        ASSERT_EQ(archive->GetState(), Archive::State::Writable)
            << archive->Message().toStdString();
        for (const OperationEntry& entry : entries)
            archive->Record(entry);
    }
    std::unique_ptr<HistoryDialog> OpenDialog() {
        // The dialog gets no parent and no wired actions; the tests call its slots directly.
        return std::make_unique<HistoryDialog>(nullptr, Location(), HistoryActions{});
    }
    static void SelectEntries(HistoryDialog& dialog, std::initializer_list<int> rows) {
        // The selection is cleared first, so the listed rows are the whole selection. Each row is
        // then added with Select|Rows, which extends the selection instead of replacing it.
        dialog.m_timelineGrid->clearSelection();
        for (int row : rows)
            dialog.m_timelineGrid->selectionModel()->select(
                dialog.m_timelineGrid->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
};

TEST_F(HistoryDialogTest, DifferencesOfTwoUploadsAreExactlyTheFlatsRenamed) {
    // The first upload renames nothing and the second renames flats 5 and 17, so exactly two name
    // rows are expected, in address order.
    Fill({UploadEntry({}, 0), UploadEntry({5, 17}, 10)});
    const auto dialog = OpenDialog();
    ASSERT_EQ(dialog->m_timelineGrid->rowCount(), 2);
    SelectEntries(*dialog, {0, 1});
    ASSERT_TRUE(dialog->m_differencesButton->isEnabled());
    dialog->onDifferencesClicked();
    const QTableWidget* grid = dialog->m_differencesGrid;
    // Each row is one changed field. Column 0 is the field, 1 the flat's two-digit key, and 2 and
    // 3 the old and new texts. The shown text puts a number before the name, such as 105 for flat
    // 5.
    ASSERT_EQ(grid->rowCount(), 2);
    const struct {
        const char* key;
        const char* first;
        const char* second;
    } expected[] = {{"05", "105 Resident 5", "105 New 5"}, {"17", "117 Resident 17", "117 New 17"}};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Cell(grid, row, 0), QStringLiteral("name"));
        EXPECT_EQ(Cell(grid, row, 1), QLatin1String(expected[row].key));
        EXPECT_EQ(Cell(grid, row, 2), QLatin1String(expected[row].first));
        EXPECT_EQ(Cell(grid, row, 3), QLatin1String(expected[row].second));
    }
    // The differences are shown in a dialog of their own, which must now be visible.
    EXPECT_FALSE(dialog->m_differencesDialog->isHidden());
}

TEST_F(HistoryDialogTest, VoltageChartHasTheDiagnosesPointsOfTheUserCode) {
    // The upload has no monitors, so only the two diagnoses can give points.
    Fill({UploadEntry({}, 0), DiagnoseEntry(12.5, 13.25, 0), DiagnoseEntry(11.75, 13.5, 30)});
    const auto dialog = OpenDialog();
    // The user code is chosen by its item data, not by its row, and the chart follows that choice.
    dialog->m_userCodeCombo->setCurrentIndex(dialog->m_userCodeCombo->findData(3));
    const std::vector<VoltagePoint>& points = dialog->m_chart->Points();
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].workVoltage, 12.5);
    EXPECT_EQ(points[0].standbyVoltage, 13.25);
    EXPECT_EQ(points[1].workVoltage, 11.75);
    EXPECT_EQ(points[1].standbyVoltage, 13.5);
    // Points are oldest first: minute 0, then minute 30.
    EXPECT_LT(points[0].timeUtc, points[1].timeUtc);
    // User code 4 was offline: measured nothing.
    dialog->m_userCodeCombo->setCurrentIndex(dialog->m_userCodeCombo->findData(4));
    // Any point left for user code 4 must carry no work voltage, since it was offline.
    for (const VoltagePoint& point : dialog->m_chart->Points())
        EXPECT_FALSE(point.workVoltage.has_value());
}

TEST_F(HistoryDialogTest, RefusedSnapshotIsListedWithItsButtonsDisabledAndTheReason) {
    OperationEntry damaged = UploadEntry({}, 0);
    // The archive stores these bytes as they are. The dialog must still list the entry, but refuse
    // to open or export it.
    damaged.snapshot = "not a device file";
    Fill({damaged, UploadEntry({}, 5)});
    const auto dialog = OpenDialog();
    ASSERT_EQ(dialog->m_timelineGrid->rowCount(), 2);
    SelectEntries(*dialog, {0});
    // Open and Export are both disabled, each with a reason that starts with the refused-snapshot
    // text.
    for (QPushButton* button : {dialog->m_openButton, dialog->m_exportButton}) {
        EXPECT_FALSE(button->isEnabled());
        EXPECT_TRUE(DisabledReason(button).startsWith(Lang("APP_HistSnapshotRefused")))
            << DisabledReason(button).toStdString();
    }
    // A pair that includes the refused entry cannot be compared either.
    SelectEntries(*dialog, {0, 1});
    EXPECT_FALSE(dialog->m_differencesButton->isEnabled());
    EXPECT_TRUE(
        DisabledReason(dialog->m_differencesButton).startsWith(Lang("APP_HistSnapshotRefused")));
    // The good one exports its bytes as they are.
    SelectEntries(*dialog, {1});
    ASSERT_TRUE(dialog->m_exportButton->isEnabled());
    const QString exported = Path(QStringLiteral("snapshot.ddx"));
    // The scripted prompter answers the save dialog with this path.
    prompter.PlanSaveFile(exported);
    dialog->onExportClicked();
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The export must be the stored bytes unchanged. List().back() is the newer entry, the good
    // one.
    EXPECT_EQ(file.readAll(),
              OpenArchive()->Entry(OpenArchive()->List().back().id)->entry.snapshot);
}

TEST_F(HistoryDialogTest, SettingsDialogRefusesAPasswordWithTheReason) {
    HistorySettingsDialog dialog(nullptr, QString(), true);
    // ApplyLanguage fills in the texts, so the disabled reason can be compared with Lang.
    dialog.ApplyLanguage();
    // A location that carries a password is refused: OK is disabled, and the hint names the
    // password as the reason.
    dialog.m_locationEdit->setText(QStringLiteral("postgresql://kv:secret@db:5432/kv450"));
    EXPECT_FALSE(dialog.m_okButton->isEnabled());
    EXPECT_TRUE(DisabledReason(dialog.m_okButton).startsWith(Lang("APP_HistoryLocationRefused")));
    EXPECT_TRUE(dialog.m_hintLabel->text().contains(QStringLiteral("password")))
        << dialog.m_hintLabel->text().toStdString();
    // The same location without the password is accepted.
    dialog.m_locationEdit->setText(QStringLiteral("postgresql://kv@db:5432/kv450"));
    EXPECT_TRUE(dialog.m_okButton->isEnabled());
}

TEST_F(HistoryDialogTest, SettingIsKeptInConfigXmlAndOldFilesRecordByDefault) {
    Settings old(dir.path(), dir.filePath(QStringLiteral("user")));
    // This Config.xml, with CRLF line ends, has no history setting at all, as a file written
    // before the setting existed.
    WriteFile(QStringLiteral("Config.xml"),
              "<Root>\r\n  <ComPort PortNum=\"2\" BaudRate=\"9615\"/>\r\n</Root>\r\n");
    ASSERT_EQ(old.ReadSettingsFile(), Settings::ReadResult::Read);
    // A missing setting means recording is on and the location is empty. Reading alone must not
    // add a History element to the file's bytes.
    EXPECT_TRUE(old.RecordHistory());
    EXPECT_TRUE(old.HistoryLocation().isEmpty());
    EXPECT_FALSE(old.FileBytes().contains("History"));

    old.SetHistoryLocation(QStringLiteral("postgresql://kv@db:5432/kv450"));
    old.SetRecordHistory(false);
    ASSERT_TRUE(old.SaveSettings());
    Settings again(dir.path(), dir.filePath(QStringLiteral("user")));
    // A fresh Settings reads both history values back, and the port number from the older part of
    // the file survives the save.
    ASSERT_EQ(again.ReadSettingsFile(), Settings::ReadResult::Read);
    EXPECT_EQ(again.HistoryLocation(), QStringLiteral("postgresql://kv@db:5432/kv450"));
    EXPECT_FALSE(again.RecordHistory());
    EXPECT_EQ(again.PortNum(), 2);
}

}  // namespace
