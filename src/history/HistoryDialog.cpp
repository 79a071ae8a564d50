/*
 * Builds the non-modal History window: a stations grid and a timeline grid on one tab, a user-code
 * voltage chart on another, and a separate window for differences. Reload opens the archive and
 * fills the stations. Selecting a station reads its timeline and voltages, and the timeline
 * selection feeds ShowButtonsState, which enables Differences, Open, Restore and Export or gives
 * the reason they are disabled. Each button handler checks the selection again, reads the full
 * entry by id through EntryOfRow, and passes the bytes to HistoryActions, CompareSnapshots or a
 * file. Handlers run their work through RunCommand and stop with SilentAbort when their checks
 * fail.
 */
#include "history/HistoryDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "archive/SnapshotComparison.h"
#include "history/VoltageHistoryChart.h"
#include "lang/Failure.h"
#include "lang/LanguageTexts.h"
#include "lang/SafeSave.h"
#include "station/UserCode.h"
#include "ui/Abort.h"
#include "ui/EnabledWithReason.h"
#include "ui/FileTypes.h"
#include "ui/Prompter.h"

namespace {

// Index of "Field_HistSummary" in the timeline captions and in the cell order of ShowTimeline; all
// three must stay in step.
constexpr int kSummaryColumn = 3;
constexpr int kOpeningWidth = 1100;
constexpr int kOpeningHeight = 620;

// The time of an entry as the user reads it: local, to the second.
QString ShownTime(const QDateTime& timeUtc) {
    // Fixed-width, year-first text, so the same format is used in the grids, the differences title
    // and the workspace names.
    return timeUtc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A word of the archive as a language key: "cards-read" -> "APP_HistOp_cards_read".
QString WordText(const char* prefix, const QString& word) {
    // toLatin1 turns any character outside Latin-1 into '?', so such a word never matches a
    // language key.
    const QByteArray key = QByteArray(prefix) + word.toLatin1().replace('-', '_');
    const QString text = Lang(key.constData());
    // A lookup that comes back empty or returns the key itself counts as untranslated, and the
    // archive's own word is shown instead.
    return text.isEmpty() || text == QString::fromLatin1(key) ? word : text;
}

QTableWidget* MakeGrid(QWidget* parent, const char* objectName, int columns) {
    // Grids start with no rows; they are read-only, select whole rows, show no row numbers, and
    // stretch the last column unless the caller changes that.
    auto* grid = new QTableWidget(0, columns, parent);
    grid->setObjectName(objectName);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->setVisible(false);
    grid->setWordWrap(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Keys are given in column order and looked up on every call, so ApplyLanguage can redo the
// captions in a new language.
void SetCaptions(QTableWidget* grid, std::initializer_list<const char*> keys) {
    QStringList captions;
    for (const char* key : keys)
        captions << Lang(key);
    grid->setHorizontalHeaderLabels(captions);
}

void SetRow(QTableWidget* grid, int row, const QStringList& cells) {
    // Each call puts a new item in every cell; QTableWidget deletes any item it replaces.
    for (int column = 0; column < cells.size(); ++column)
        grid->setItem(row, column, new QTableWidgetItem(cells[column]));
}

FileDialogRequest ExportDialog(SnapshotKind kind) {
    // Device-file snapshots are saved with the device-file type and .ddx; every other kind, None
    // included, gets the access-file type and .acd.
    const bool device = kind == SnapshotKind::DeviceFile;
    return {Lang("Title_Save"), FileTypes({device ? kDeviceFileType : kAccessFileType}),
            device ? QStringLiteral("ddx") : QStringLiteral("acd"), false};
}

}  // namespace

QString HistoryOperationText(const QString& operationWord) {
    return WordText("APP_HistOp_", operationWord);
}

QString HistoryResultText(const QString& resultWord) {
    return WordText("APP_HistResult_", resultWord);
}

// The label, tabs and differences window must exist before ApplyLanguage touches them.
// ApplyLanguage skips ShowTimeline here because m_archive is still empty; Reload then opens the
// archive and fills the grids.
HistoryDialog::HistoryDialog(QWidget* owner, ArchiveLocation location, HistoryActions actions)
    : QDialog(owner), m_location(std::move(location)), m_actions(std::move(actions)) {
    setObjectName("HistoryForm");
    setModal(false);
    resize(kOpeningWidth, kOpeningHeight);
    auto* layout = new QVBoxLayout(this);
    m_problemLabel = new QLabel(this);
    m_problemLabel->setObjectName("Label_HistProblem");
    m_problemLabel->setWordWrap(true);
    m_problemLabel->setTextFormat(Qt::PlainText);
    m_problemLabel->setVisible(false);
    layout->addWidget(m_problemLabel);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("HistoryTabs");
    m_tabs->addTab(BuildStationsTab(), QString());
    m_tabs->addTab(BuildVoltagesTab(), QString());
    layout->addWidget(m_tabs, 1);
    BuildDifferencesDialog();
    ApplyLanguage();
    Reload();
}

HistoryDialog::~HistoryDialog() = default;

QWidget* HistoryDialog::BuildStationsTab() {
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* splitter = new QSplitter(Qt::Horizontal, tab);
    m_stationGrid = MakeGrid(splitter, "HistoryStations", 5);
    m_stationGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Its columns as wide as their contents (FitStationColumns), none stretched.
    m_stationGrid->horizontalHeader()->setStretchLastSection(false);
    m_timelineGrid = MakeGrid(splitter, "HistoryTimeline", 5);
    m_timelineGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The summary takes the width the other columns leave (a long one shows whole in its tip).
    for (int column = 0; column < m_timelineGrid->columnCount(); ++column)
        m_timelineGrid->horizontalHeader()->setSectionResizeMode(
            column,
            column == kSummaryColumn ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    m_timelineGrid->horizontalHeader()->setStretchLastSection(false);
    // Extra width goes 2:3 to stations and timeline; FitStationColumns' minimum width keeps the
    // station columns whole.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter, 1);
    auto* buttons = new QHBoxLayout;
    m_differencesButton = new QPushButton(tab);
    m_differencesButton->setObjectName("Btn_HistDifferences");
    m_openButton = new QPushButton(tab);
    m_openButton->setObjectName("Btn_HistOpen");
    m_restoreButton = new QPushButton(tab);
    m_restoreButton->setObjectName("Btn_HistRestore");
    m_exportButton = new QPushButton(tab);
    m_exportButton->setObjectName("Btn_HistExport");
    buttons->addWidget(m_differencesButton);
    buttons->addWidget(m_openButton);
    buttons->addWidget(m_restoreButton);
    buttons->addWidget(m_exportButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // A new station reloads the timeline and voltages; a new timeline selection only recomputes
    // the buttons.
    connect(m_stationGrid, &QTableWidget::itemSelectionChanged, this,
            [this] { onStationChanged(); });
    connect(m_timelineGrid, &QTableWidget::itemSelectionChanged, this,
            [this] { onEntriesChanged(); });
    connect(m_differencesButton, &QPushButton::clicked, this, [this] { onDifferencesClicked(); });
    connect(m_openButton, &QPushButton::clicked, this, [this] { onOpenInWorkspaceClicked(); });
    connect(m_restoreButton, &QPushButton::clicked, this, [this] { onRestoreClicked(); });
    connect(m_exportButton, &QPushButton::clicked, this, [this] { onExportClicked(); });
    return tab;
}

QWidget* HistoryDialog::BuildVoltagesTab() {
    auto* tab = new QWidget(this);
    auto* layout = new QVBoxLayout(tab);
    auto* choice = new QHBoxLayout;
    auto* caption = new QLabel(tab);
    caption->setObjectName("Label_HistUserCode");
    m_userCodeCombo = new QComboBox(tab);
    m_userCodeCombo->setObjectName("Edit_HistUserCode");
    // Item data holds the numeric code that ShowVoltages reads, so the shown text can be formatted
    // freely.
    for (int userCode = kFirstUserCode; userCode <= kLastUserCode; ++userCode)
        m_userCodeCombo->addItem(FormatUserCode(userCode), userCode);
    choice->addWidget(caption);
    choice->addWidget(m_userCodeCombo);
    choice->addStretch(1);
    layout->addLayout(choice);
    m_chart = new VoltageHistoryChart(tab);
    layout->addWidget(m_chart, 1);
    // Connected after the items are added, so filling the combo triggers no chart load.
    connect(m_userCodeCombo, &QComboBox::currentIndexChanged, this,
            [this] { onUserCodeChanged(); });
    return tab;
}

void HistoryDialog::BuildDifferencesDialog() {
    // A child of this dialog, created once; each Differences click refills and shows the same
    // window.
    m_differencesDialog = new QDialog(this);
    m_differencesDialog->setObjectName("HistoryDifferencesForm");
    m_differencesDialog->setModal(false);
    m_differencesDialog->resize(720, 420);
    auto* layout = new QVBoxLayout(m_differencesDialog);
    m_differencesGrid = MakeGrid(m_differencesDialog, "HistoryDifferences", 4);
    layout->addWidget(m_differencesGrid);
}

void HistoryDialog::ApplyLanguage() {
    setWindowTitle(Lang("Title_History"));
    m_tabs->setTabText(0, Lang("Label_HistStations"));
    m_tabs->setTabText(1, Lang("Label_HistVoltages"));
    SetCaptions(m_stationGrid, {"Field_HistSerial", "Field_HistProject", "Field_HistDevice",
                                "Field_HistLastSeen", "Field_HistEntries"});
    FitStationColumns();
    SetCaptions(m_timelineGrid, {"Field_HistTime", "Field_HistOperation", "Field_HistResult",
                                 "Field_HistSummary", "Field_HistOperator"});
    SetCaptions(m_differencesGrid,
                {"Field_HistPart", "Field_HistKey", "Field_HistFirst", "Field_HistSecond"});
    m_differencesDialog->setWindowTitle(Lang("Title_HistDifferences"));
    m_differencesButton->setText(Lang("Btn_HistDifferences"));
    m_openButton->setText(Lang("Btn_HistOpen"));
    m_restoreButton->setText(Lang("Btn_HistRestore"));
    m_exportButton->setText(Lang("Btn_HistExport"));
    // The caption has no member pointer and is found by the object name set in BuildVoltagesTab.
    findChild<QLabel*>("Label_HistUserCode")->setText(Lang("Label_HistUserCode"));
    // The timeline cells hold translated operation and result words, so they are rebuilt; station
    // cells depend on no language.
    if (m_archive)
        ShowTimeline();
}

bool HistoryDialog::ArchiveOpen() const {
    // A read-only archive still counts as open; only Unavailable disables the tabs.
    return m_archive && m_archive->GetState() != Archive::State::Unavailable;
}

void HistoryDialog::Reload() {
    // The serial is read before the grid is refilled, so the same station can be selected again
    // even if its row moved.
    const QString selected = SelectedSerial();
    m_archive = Archive::Open(m_location);
    m_stations.clear();
    QString problem;
    if (!ArchiveOpen()) {
        problem = Lang("APP_HistUnavailable") + u' ' + m_archive->Message() + u'\n' +
                  Lang("APP_HistWhatToDo");
    } else {
        try {
            // If this throws, the station list stays empty, but the tabs stay enabled because the
            // archive itself is open.
            m_stations = HistoryStations(*m_archive);
        } catch (const Failure& failure) {
            problem = Lang("APP_HistUnavailable") + u' ' + failure.Text() + u'\n' +
                      Lang("APP_HistWhatToDo");
        }
        // Read only: shown all the same, with the archive's reason.
        if (problem.isEmpty() && m_archive->GetState() == Archive::State::ReadOnly)
            problem = m_archive->Message();
    }
    m_problemLabel->setText(problem);
    m_problemLabel->setVisible(!problem.isEmpty());
    m_tabs->setEnabled(ArchiveOpen());
    ShowStations();
    // Serials are unique in m_stations (HistoryStations groups by serial), so at most one row
    // matches.
    for (int row = 0; row < int(m_stations.size()); ++row) {
        if (m_stations[row].serial == selected)
            m_stationGrid->selectRow(row);
    }
    // Otherwise the first row is selected, which is the most recently seen station because
    // HistoryStations sorts newest first.
    if (m_stationGrid->selectedItems().isEmpty() && !m_stations.empty())
        m_stationGrid->selectRow(0);
    // Called even when selectRow already signalled, so an empty list, or a row that did not
    // change, still clears or refreshes the timeline.
    onStationChanged();
}

void HistoryDialog::ShowStations() {
    // The blocker keeps clearContents and setRowCount from calling onStationChanged while the grid
    // and m_stations are out of step.
    const QSignalBlocker quiet(m_stationGrid);
    m_stationGrid->clearContents();
    m_stationGrid->setRowCount(int(m_stations.size()));
    for (int row = 0; row < int(m_stations.size()); ++row) {
        const HistoryStation& station = m_stations[row];
        SetRow(m_stationGrid, row,
               {station.serial, station.projectName, station.deviceName,
                ShownTime(station.lastSeenUtc), QString::number(station.entries)});
    }
    FitStationColumns();
}

void HistoryDialog::FitStationColumns() {
    // The minimum width is the column widths plus two frame edges plus a scrollbar width, for
    // example 490 + 2 + 17 = 509. The scrollbar width is reserved even when no scrollbar shows, so
    // more rows later do not clip a column.
    m_stationGrid->resizeColumnsToContents();
    // The stations' columns in full: the timeline takes what is left.
    int needed =
        2 * m_stationGrid->frameWidth() + m_stationGrid->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < m_stationGrid->columnCount(); ++column)
        needed += m_stationGrid->columnWidth(column);
    m_stationGrid->setMinimumWidth(needed);
}

QString HistoryDialog::SelectedSerial() const {
    const QList<QTableWidgetItem*> items = m_stationGrid->selectedItems();
    if (items.isEmpty())
        return {};
    // The grid allows single selection, so the first item's row is the station; the bounds check
    // returns no serial for a row beyond m_stations.
    const int row = items.front()->row();
    return row < int(m_stations.size()) ? m_stations[row].serial : QString();
}

void HistoryDialog::onStationChanged() {
    RunCommand([this] {
        // Cleared first, so no selected station, or an archive that is not open, leaves an empty
        // timeline.
        m_events.clear();
        const QString serial = SelectedSerial();
        if (ArchiveOpen() && !serial.isEmpty())
            m_events = HistoryTimeline(*m_archive, serial);
        ShowTimeline();
        ShowVoltages();
    });
}

void HistoryDialog::ShowTimeline() {
    const QSignalBlocker quiet(m_timelineGrid);
    m_timelineGrid->clearContents();
    m_timelineGrid->setRowCount(int(m_events.size()));
    for (int row = 0; row < int(m_events.size()); ++row) {
        const HistoryEvent& event = m_events[row];
        QString summary = event.listing.summary;
        // A refused snapshot adds its reason in brackets to the summary, e.g. "summary
        // [refused-text problem]".
        if (!event.snapshotProblem.isEmpty())
            summary += QStringLiteral(" [%1 %2]")
                           .arg(Lang("APP_HistSnapshotRefused"), event.snapshotProblem);
        SetRow(m_timelineGrid, row,
               {ShownTime(event.listing.timeUtc), HistoryOperationText(event.listing.operation),
                HistoryResultText(event.listing.result), summary, event.operatorName});
        // The stretched column may cut a long summary, so the tooltip holds all of it.
        m_timelineGrid->item(row, kSummaryColumn)->setToolTip(summary);
    }
    // Called directly because the blocker silences the selection signal during the refill.
    ShowButtonsState();
}

std::vector<int> HistoryDialog::SelectedEvents() const {
    std::vector<int> rows;
    // Rows are sorted by index, so rows[0] is the upper row and becomes "first" in Differences.
    for (const QModelIndex& index : m_timelineGrid->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void HistoryDialog::onEntriesChanged() {
    ShowButtonsState();
}

void HistoryDialog::ShowButtonsState() {
    const std::vector<int> rows = SelectedEvents();
    const auto snapshotOf = [this](int row) {
        // A kind word that does not parse counts as no snapshot.
        return ParseSnapshotKindWord(m_events[row].listing.snapshotKind)
            .value_or(SnapshotKind::None);
    };
    // One entry whose snapshot its reader accepts: the reason when not.
    QString oneReason = Lang("APP_HistSelectSnapshot");
    SnapshotKind oneKind = SnapshotKind::None;
    if (rows.size() == 1 && snapshotOf(rows[0]) != SnapshotKind::None) {
        oneKind = snapshotOf(rows[0]);
        const QString& problem = m_events[rows[0]].snapshotProblem;
        oneReason =
            problem.isEmpty() ? QString() : Lang("APP_HistSnapshotRefused") + u' ' + problem;
    }
    SetEnabledWithReason(m_exportButton, oneReason.isEmpty(), oneReason);
    // Open and Restore also need a device file: a single clean access-file snapshot enables
    // Export, but Open gets the "select a device file" reason.
    const QString openReason = !oneReason.isEmpty() ? oneReason
                               : oneKind != SnapshotKind::DeviceFile
                                   ? Lang("APP_HistSelectDeviceFile")
                                   : QString();
    SetEnabledWithReason(m_openButton, openReason.isEmpty(), openReason);
    SetEnabledWithReason(m_restoreButton, openReason.isEmpty(), openReason);
    if (openReason.isEmpty())
        m_restoreButton->setToolTip(Lang("Hint_HistRestore"));
    QString twoReason = Lang("APP_HistSelectTwo");
    // Two rows of the same known kind clear the reason; a problem on either row brings the refused
    // text back, and the second row's problem wins if both have one.
    if (rows.size() == 2 && snapshotOf(rows[0]) != SnapshotKind::None &&
        snapshotOf(rows[0]) == snapshotOf(rows[1])) {
        twoReason.clear();
        for (int row : rows) {
            if (!m_events[row].snapshotProblem.isEmpty())
                twoReason = Lang("APP_HistSnapshotRefused") + u' ' + m_events[row].snapshotProblem;
        }
    }
    SetEnabledWithReason(m_differencesButton, twoReason.isEmpty(), twoReason);
}

ArchivedEntry HistoryDialog::EntryOfRow(int row) const {
    // m_events.at throws std::out_of_range for a bad row. The entry is read again by id and may
    // have been removed since the listing was read, in which case a Failure is thrown.
    const qint64 id = m_events.at(row).listing.id;
    std::optional<ArchivedEntry> entry = m_archive->Entry(id);
    if (!entry)
        throw Failure(QString(), QStringLiteral("the archive holds no entry %1").arg(id));
    return std::move(*entry);
}

void HistoryDialog::onDifferencesClicked() {
    RunCommand([this] {
        const std::vector<int> rows = SelectedEvents();
        // Handlers check the selection and the button state again because tests call them
        // directly, not only through an enabled button.
        if (rows.size() != 2 || !m_differencesButton->isEnabled())
            SilentAbort();
        const std::vector<SnapshotDifference> differences =
            CompareSnapshots(EntryOfRow(rows[0]), EntryOfRow(rows[1])).Rows();
        m_differencesGrid->clearContents();
        m_differencesGrid->setRowCount(int(differences.size()));
        for (int row = 0; row < int(differences.size()); ++row) {
            const SnapshotDifference& d = differences[row];
            SetRow(m_differencesGrid, row, {d.part, d.key, d.first, d.second});
        }
        m_differencesGrid->resizeColumnsToContents();
        m_differencesDialog->setWindowTitle(QStringLiteral("%1: %2 / %3")
                                                .arg(Lang("Title_HistDifferences"),
                                                     ShownTime(m_events[rows[0]].listing.timeUtc),
                                                     ShownTime(m_events[rows[1]].listing.timeUtc)));
        m_differencesDialog->show();
        m_differencesDialog->raise();
        // An empty comparison still shows the window, with an info box saying the two entries are
        // the same.
        if (differences.empty())
            ShowInfoBox(Lang("APP_HistSame"));
    });
}

void HistoryDialog::onOpenInWorkspaceClicked() {
    RunCommand([this] {
        const std::vector<int> rows = SelectedEvents();
        if (rows.size() != 1 || !m_openButton->isEnabled() || !m_actions.openInWorkspace)
            SilentAbort();
        const ArchivedEntry stored = EntryOfRow(rows[0]);
        // The name shown is the serial and the entry's local time, e.g. "serial yyyy-MM-dd
        // HH:mm:ss".
        m_actions.openInWorkspace(stored.entry.snapshot,
                                  QStringLiteral("%1 %2").arg(stored.entry.station.serial,
                                                              ShownTime(stored.entry.timeUtc)));
    });
}

void HistoryDialog::onRestoreClicked() {
    RunCommand([this] {
        const std::vector<int> rows = SelectedEvents();
        if (rows.size() != 1 || !m_restoreButton->isEnabled() || !m_actions.restoreToStation)
            SilentAbort();
        const ArchivedEntry stored = EntryOfRow(rows[0]);
        m_actions.restoreToStation(stored.entry.snapshot,
                                   QStringLiteral("%1 %2").arg(stored.entry.station.serial,
                                                               ShownTime(stored.entry.timeUtc)));
    });
}

void HistoryDialog::onExportClicked() {
    RunCommand([this] {
        const std::vector<int> rows = SelectedEvents();
        if (rows.size() != 1 || !m_exportButton->isEnabled())
            SilentAbort();
        const ArchivedEntry stored = EntryOfRow(rows[0]);
        const QString fileName =
            CurrentPrompter().SaveFileName(this, ExportDialog(stored.entry.snapshotKind));
        // An empty file name means the user cancelled the save, so the command ends without a
        // message.
        if (fileName.isEmpty())
            SilentAbort();
        QString error;
        // A failed save shows SaveFileSafely's error text and ends the command.
        if (!SaveFileSafely(fileName, stored.entry.snapshot, &error))
            ShowErrorAndAbort(error);
    });
}

void HistoryDialog::onUserCodeChanged() {
    RunCommand([this] { ShowVoltages(); });
}

void HistoryDialog::ShowVoltages() {
    const QString serial = SelectedSerial();
    // With no station, or no open archive, the chart is cleared instead of keeping the previous
    // station's points.
    if (!ArchiveOpen() || serial.isEmpty()) {
        m_chart->SetPoints({});
        return;
    }
    // The user code comes from the combo's item data, not from its text.
    m_chart->SetPoints(m_archive->Voltages(serial, m_userCodeCombo->currentData().toInt()));
}
