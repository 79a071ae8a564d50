/*
 * A non-modal window that loads a sites file, shows one table row per site and runs one fleet
 * operation over all of them through a FleetRun. m_sites, m_rows and the table rows share one
 * index, set together by ShowSites. The handlers built in onRunClicked change m_rows and redraw
 * single rows until done hands over to RunEnded, which frees the run and writes the totals. Row
 * words are looked up at draw time, so ApplyLanguage can redraw everything from the stored
 * RowState. Closing the window or rejecting it destroys the run through StopRun.
 */
#include "fleetui/FleetDialog.h"

#include "archive/ArchiveLocation.h"
#include "fleet/SitesFile.h"
#include "fleetui/FleetRun.h"
#include "lang/Failure.h"
#include "lang/LanguageTexts.h"
#include "ui/Abort.h"
#include "ui/EnabledWithReason.h"
#include "ui/FileTypes.h"
#include "ui/Prompter.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The size in pixels that the constructor passes to resize once the layout is built.
constexpr int kOpeningWidth = 960;
constexpr int kOpeningHeight = 520;

// The result words of the rows in the language in force (the report's own words are data).
const char* OutcomeKey(StationOutcome outcome) {
    // Cancelled breaks out to the shared return below, so a value not listed here also reads as
    // cancelled.
    switch (outcome) {
        case StationOutcome::Succeeded:
            return "Label_FleetSucceeded";
        case StationOutcome::Failed:
            return "Label_FleetFailed";
        case StationOutcome::Differs:
            return "Label_FleetDiffers";
        case StationOutcome::NotArchived:
            return "Label_FleetNotArchived";
        case StationOutcome::Cancelled:
            break;
    }
    return "Label_FleetCancelled";
}

// Failed rows use the red; Differs and NotArchived share the brown (see ShowRow).
const QColor kFailedColour(192, 0, 0);
const QColor kDiffersColour(138, 75, 0);

}  // namespace

// The archive comes from KV450_ARCHIVE, or from DefaultArchivePath when that variable is empty or
// unset. If it does not parse, recording is switched off and the reason is kept for the summary.
// The reason is prefixed with the variable's name even when the default path was the one that
// failed.
FleetWindowSetup WindowFleetSetup() {
    FleetWindowSetup setup;
    QString text = qEnvironmentVariable("KV450_ARCHIVE");
    if (text.isEmpty())
        text = DefaultArchivePath();
    QString why;
    setup.options.archive = ParseArchiveLocation(text, &why);
    if (!setup.options.archive) {
        setup.options.record = false;
        setup.archiveProblem = QStringLiteral("KV450_ARCHIVE: ") + why;
    }
    return setup;
}

// Buttons and headers are created without text here; ApplyLanguage gives them theirs.
FleetDialog::FleetDialog(QWidget* owner, FleetWindowSetup setup)
    : BaseForm(owner), m_setup(std::move(setup)) {
    setObjectName("FleetForm");
    // A window of its own beside the main window, which stays usable.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint | Qt::CustomizeWindowHint);
    setModal(false);

    m_openSitesButton = AddButton("Btn_FleetOpenSites", [this] { onOpenSitesClicked(); });
    m_sitesLabel = new QLabel(m_background);
    m_sitesLabel->setObjectName("Label_FleetSitesFile");
    m_sitesLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Starts with no rows; ShowSites sets the row count. Single row selection lets SelectedRow
    // read the row from the first selected item.
    m_table = new QTableWidget(0, kColumnCount, m_background);
    m_table->setObjectName("Grid_Fleet");
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // A change of selection only matters to the enabled state of the open-in-workspace button.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] { ShowButtonStates(); });

    m_statusButton = AddButton("Btn_FleetStatus", [this] { onRunClicked(FleetOperation::Status); });
    m_backupButton = AddButton("Btn_FleetBackup", [this] { onRunClicked(FleetOperation::Backup); });
    m_checkButton = AddButton("Btn_FleetCheck", [this] { onRunClicked(FleetOperation::Check); });
    m_driftButton = AddButton("Btn_FleetDrift", [this] { onRunClicked(FleetOperation::Drift); });
    m_cancelButton = AddButton("Btn_FleetCancel", [this] { onCancelClicked(); });
    m_openInWorkspaceButton =
        AddButton("Btn_FleetOpenInWorkspace", [this] { onOpenInWorkspaceClicked(); });
    // close() reaches closeEvent, which stops any run before the window closes.
    m_closeButton = AddButton("Btn_FleetClose", [this] { close(); });
    m_summaryLabel = new QLabel(m_background);
    m_summaryLabel->setObjectName("Label_FleetTotals");
    m_summaryLabel->setWordWrap(true);
    m_summaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(m_background);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->addWidget(m_openSitesButton);
    top->addWidget(m_sitesLabel, 1);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_summaryLabel);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button :
         {m_statusButton, m_backupButton, m_checkButton, m_driftButton, m_cancelButton})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(m_openInWorkspaceButton);
    buttons->addWidget(m_closeButton);
    layout->addLayout(buttons);
    resize(kOpeningWidth, kOpeningHeight);
}

FleetDialog::~FleetDialog() = default;

// With autoDefault off, Enter does not press whichever button has focus. Passing this as the
// connection context ties the click handler to the dialog's lifetime.
QPushButton* FleetDialog::AddButton(const char* objectName, const std::function<void()>& onClick) {
    auto* button = new QPushButton(m_background);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, onClick);
    return button;
}

// Rows keep phase and outcome rather than words, so redrawing them here re-words the state column.
// Step and summary texts came from the run and stay as they were given.
void FleetDialog::ApplyLanguage() {
    BaseForm::ApplyLanguage();
    setWindowTitle(Lang("Title_Fleet"));
    m_openSitesButton->setText(Lang("Btn_FleetOpenSites"));
    m_statusButton->setText(Lang("Btn_FleetStatus"));
    m_backupButton->setText(Lang("Btn_FleetBackup"));
    m_checkButton->setText(Lang("Btn_FleetCheck"));
    m_driftButton->setText(Lang("Btn_FleetDrift"));
    m_cancelButton->setText(Lang("Btn_Cancel"));
    m_openInWorkspaceButton->setText(Lang("Btn_FleetOpenInWorkspace"));
    m_closeButton->setText(Lang("APP_Close"));
    m_table->setHorizontalHeaderLabels({Lang("Label_FleetName"), Lang("Label_FleetPort"),
                                        Lang("Label_FleetState"), Lang("Label_FleetStep"),
                                        Lang("Label_FleetSummary")});
    // An empty m_sitesFile means no sites file has been opened yet.
    m_sitesLabel->setText(m_sitesFile.isEmpty() ? Lang("Label_FleetNoSitesFile")
                                                : QDir::toNativeSeparators(m_sitesFile));
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
        ShowRow(i);
    ShowSummary();
    ShowButtonStates();
}

// Every cell gets an item, even the empty ones, because ShowRow calls item(index, column) on them
// without checking for null. m_rows is reset at the same size so that indexes stay parallel to
// m_sites.
void FleetDialog::ShowSites() {
    m_table->clearContents();
    m_table->setRowCount(static_cast<int>(m_sites.size()));
    m_rows.assign(m_sites.size(), RowState{});
    for (int i = 0; i < static_cast<int>(m_sites.size()); ++i) {
        m_table->setItem(i, kName, new QTableWidgetItem(m_sites[i].name));
        m_table->setItem(i, kPort, new QTableWidgetItem(m_sites[i].port));
        for (int column : {kState, kStep, kSummary})
            m_table->setItem(i, column, new QTableWidgetItem);
    }
    m_sitesLabel->setText(QDir::toNativeSeparators(m_sitesFile));
    m_table->resizeColumnsToContents();
}

// The step text gains a count only while the row is running and a maximum is known. For example,
// step "Reading" with position 3 and maximum 10 shows "Reading 3/10", and with maximum 0 it shows
// "Reading" alone. Rows that are not Failed, Differs or NotArchived keep the palette's text
// colour.
void FleetDialog::ShowRow(int index) {
    const RowState& row = m_rows[static_cast<std::size_t>(index)];
    QString state;
    QColor colour = palette().color(QPalette::Text);
    switch (row.phase) {
        case RowState::Phase::Idle:
            break;
        case RowState::Phase::Waiting:
            state = Lang("Label_FleetWaiting");
            break;
        case RowState::Phase::Running:
            state = Lang("Label_FleetRunning");
            break;
        case RowState::Phase::Ended:
            state = Lang(OutcomeKey(row.outcome));
            if (row.outcome == StationOutcome::Failed)
                colour = kFailedColour;
            else if (row.outcome == StationOutcome::Differs ||
                     row.outcome == StationOutcome::NotArchived)
                colour = kDiffersColour;
            break;
    }
    QString step = row.step;
    if (row.phase == RowState::Phase::Running && row.maximum > 0)
        step += QStringLiteral(" %1/%2").arg(row.position).arg(row.maximum);
    m_table->item(index, kState)->setText(state);
    m_table->item(index, kState)->setForeground(colour);
    m_table->item(index, kStep)->setText(step);
    m_table->item(index, kSummary)->setText(row.summary);
    m_table->item(index, kSummary)->setToolTip(row.summary);
}

// Lines go in a fixed order: sites-file notes, the archive problem, the run error, the totals,
// then the warnings. Totals exist only after a run ended without an error. The label is hidden
// when there is nothing to say.
void FleetDialog::ShowSummary() {
    QStringList lines = m_notes;
    if (!m_setup.archiveProblem.isEmpty())
        lines << Lang("APP_FleetNotRecorded") + QLatin1Char(' ') + m_setup.archiveProblem;
    if (!m_runError.isEmpty())
        lines << Lang("APP_FleetRunFailed") + QLatin1Char(' ') + m_runError;
    if (m_summary) {
        const FleetSummary& s = *m_summary;
        lines << LangNumbers("APP_FleetSummary", {s.stations, s.succeeded, s.failed, s.differs,
                                                  s.notArchived, s.cancelled});
    }
    lines << m_warnings;
    m_summaryLabel->setText(lines.join(QLatin1Char('\n')));
    m_summaryLabel->setVisible(!lines.isEmpty());
}

// Each disabled button carries the reason for it. Running buttons need no run in progress and at
// least one site. Cancel needs a run that is not already cancelled, and m_run is only dereferenced
// when running is true. Opening in the workspace needs no run and a selected row.
void FleetDialog::ShowButtonStates() {
    const bool running = Running();
    const QString busy = Lang("APP_FleetRunning");
    const QString runReason = running           ? busy
                              : m_sites.empty() ? Lang("APP_FleetNoSites")
                                                : QString();
    SetEnabledWithReason(m_openSitesButton, !running, busy);
    for (QPushButton* button : {m_statusButton, m_backupButton, m_checkButton, m_driftButton})
        SetEnabledWithReason(button, runReason.isEmpty(), runReason);
    SetEnabledWithReason(m_cancelButton, running && !m_run->Cancelled(),
                         running ? Lang("APP_FleetCancelling") : Lang("APP_FleetNotRunning"));
    const QString openReason = running ? busy : !SelectedRow() ? Lang("APP_FleetNoRow") : QString();
    SetEnabledWithReason(m_openInWorkspaceButton, openReason.isEmpty(), openReason);
}

// The range check against m_sites keeps the caller's index into m_sites valid.
std::optional<int> FleetDialog::SelectedRow() const {
    const QList<QTableWidgetItem*> selected = m_table->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    const int row = selected.first()->row();
    if (row < 0 || row >= static_cast<int>(m_sites.size()))
        return std::nullopt;
    return row;
}

// A cancelled file prompt or an invalid file leaves the sites, notes and results as they were.
// Only a file that reads successfully replaces the sites and clears the previous run's results.
void FleetDialog::onOpenSitesClicked() {
    if (Running())
        return;
    RunCommand([this] {
        FileDialogRequest request;
        request.title = Lang("Btn_FleetOpenSites");
        request.filter = FileTypes({{"Filter_SitesFile", "*.json"}, kAllFilesType});
        request.defaultSuffix = QStringLiteral("json");
        request.mustExist = true;
        const QString file = CurrentPrompter().OpenFileName(this, request);
        if (file.isEmpty())
            return;
        SitesList list;
        try {
            list = ReadSitesFile(file);
        } catch (const Failure& failure) {
            // The list shown stays as it was.
            ShowErrorBox(Lang("APP_FleetSitesInvalid") + QLatin1Char('\n') + failure.Text());
            return;
        }
        m_sitesFile = file;
        m_sites = std::move(list.sites);
        m_notes = list.notes;
        m_summary.reset();
        m_runError.clear();
        m_warnings.clear();
        ShowSites();
        ShowSummary();
        ShowButtonStates();
    });
}

// Options are copied from the setup on every run, and outputDir is cleared so that a backup folder
// chosen for an earlier run is not reused.
void FleetDialog::onRunClicked(FleetOperation operation) {
    if (Running() || m_sites.empty())
        return;
    FleetOptions options = m_setup.options;
    options.outputDir.clear();
    if (operation == FleetOperation::Backup) {
        // The files beside the archive are optional: no folder, the archive only.
        options.outputDir = CurrentPrompter().ExistingFolder(this, Lang("APP_FleetBackupFolder"));
    }
    // Each row is replaced by a fresh state, so the steps and summaries from the last run are
    // dropped too.
    RowState waiting;
    waiting.phase = RowState::Phase::Waiting;
    m_rows.assign(m_rows.size(), waiting);
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
        ShowRow(i);
    m_summary.reset();
    m_runError.clear();
    m_warnings.clear();
    ShowSummary();

    // Calls of an earlier run still queued (a run stopped by closing) change nothing.
    const int run = ++m_runNumber;
    // For example, if run 1 is closed and run 2 is started, run 1's queued finished call captured
    // 1 while m_runNumber is 2, so it returns at once.
    const auto current = [this, run] { return run == m_runNumber; };
    FleetRunHandlers handlers;
    // Indexes are used directly on m_rows. This stays in range because m_sites cannot change
    // during a run: opening a sites file is refused while running.
    handlers.started = [this, current](int index) {
        if (!current())
            return;
        m_rows[static_cast<std::size_t>(index)].phase = RowState::Phase::Running;
        ShowRow(index);
    };
    // A new step clears the counts, so the previous step's position never shows against it.
    handlers.step = [this, current](int index, const QString& text) {
        if (!current())
            return;
        RowState& row = m_rows[static_cast<std::size_t>(index)];
        row.step = text;
        row.position = 0;
        row.maximum = 0;
        ShowRow(index);
    };
    handlers.progress = [this, current](int index, int position, int maximum) {
        if (!current())
            return;
        RowState& row = m_rows[static_cast<std::size_t>(index)];
        row.position = position;
        row.maximum = maximum;
        ShowRow(index);
    };
    handlers.finished = [this, current](int index, const StationRow& result) {
        if (!current())
            return;
        RowState& row = m_rows[static_cast<std::size_t>(index)];
        row.phase = RowState::Phase::Ended;
        row.outcome = result.outcome;
        row.step.clear();
        row.summary = result.summary.shown;
        ShowRow(index);
    };
    handlers.warning = [this, current](const QString& text) {
        if (!current())
            return;
        m_warnings << text;
        ShowSummary();
    };
    // Everything after the run, including freeing it, goes through RunEnded.
    handlers.done = [this, current](const std::vector<StationRow>& rows, const QString& error) {
        if (!current())
            return;
        RunEnded(rows, error);
    };
    // The run is created only after every handler is set. ShowButtonStates then sees it running
    // and disables the run and open buttons.
    m_run = std::make_unique<FleetRun>(m_sites, std::move(options), operation, this,
                                       std::move(handlers));
    ShowButtonStates();
}

// The loop is bounded by both sizes in case the run reports a different number of rows. Rows
// already Ended keep what their finished call gave them. When error is not empty, the totals stay
// unset and the error is shown in their place.
void FleetDialog::RunEnded(const std::vector<StationRow>& rows, const QString& error) {
    m_run.reset();  // the thread has ended its work: only the join is left
    // Every row ends with what was done; a row never reported finished says so too.
    for (std::size_t i = 0; i < rows.size() && i < m_rows.size(); ++i) {
        RowState& row = m_rows[i];
        if (row.phase != RowState::Phase::Ended) {
            row.phase = RowState::Phase::Ended;
            row.outcome = rows[i].outcome;
            row.step.clear();
            row.summary = rows[i].summary.shown;
            ShowRow(static_cast<int>(i));
        }
    }
    m_runError = error;
    if (error.isEmpty())
        m_summary = SummarizeRows(rows);
    // The width of the state column follows the outcome words now shown.
    m_table->resizeColumnToContents(kState);
    ShowSummary();
    ShowButtonStates();
}

// The run is kept until done arrives; once Cancelled() is true, the refreshed buttons disable
// Cancel.
void FleetDialog::onCancelClicked() {
    if (!m_run)
        return;
    m_run->Cancel();
    ShowButtonStates();
}

// m_runNumber is not advanced here. Calls of this run still queued are therefore only ignored once
// a later run has started.
void FleetDialog::StopRun() {
    if (!m_run)
        return;
    // Cancels and waits for the stations' current exchanges to end.
    m_run.reset();
}

// openInWorkspace may be empty, and then the click does nothing; it receives the selected site's
// port.
void FleetDialog::onOpenInWorkspaceClicked() {
    const std::optional<int> row = SelectedRow();
    if (Running() || !row || !m_setup.openInWorkspace)
        return;
    m_setup.openInWorkspace(m_sites[static_cast<std::size_t>(*row)].port);
}

// closeEvent and reject are separate paths, because Escape in a dialog calls reject without a
// close event. Each path stops the run first.
void FleetDialog::closeEvent(QCloseEvent* event) {
    StopRun();
    BaseForm::closeEvent(event);
}

void FleetDialog::reject() {
    StopRun();
    BaseForm::reject();
}
