/*
 * Builds the Trace page and runs the trace cycle. Start sends the start command; a 100 ms timer
 * then drains the captured records into the trace table; Stop drains the rest and then sends the
 * stop. The state (Idle, Tracing, StopFailed) drives the timer and the buttons, and rows inserted,
 * rows removed and resets of the table refresh Print, Export and Clear. The grid sees the table
 * through a caption proxy. Its source is swapped between the table and the filter proxy, so the
 * filter is in the chain only while it can hide a row. A notice label gathers dropped rows,
 * damaged frames and a trace ended without a stop.
 */
#include "diagnostics/TracePage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "diagnostics/DiagnosticReports.h"
#include "diagnostics/GridCaptions.h"
#include "diagnostics/TraceFilterModel.h"
#include "lang/LanguageTexts.h"
#include "ops/BusLink.h"
#include "ops/ExportText.h"
#include "ops/TraceTableModel.h"
#include "report/ReportPreview.h"
#include "ui/BusyGuard.h"
#include "ui/EnabledWithReason.h"
#include "ui/FileTypes.h"
#include "ui/PageContext.h"
#include "ui/PageWidgets.h"
#include "ui/StationCommand.h"

namespace {

// Enabled without a reason; disabled with the reason as its tool tip.
void SetReason(QWidget* control, const QString& reason) {
    SetEnabledWithReason(control, reason.isEmpty(), reason);
}

constexpr int kTraceTimerMs = 100;

// In the language in force when it is asked for.
FileDialogRequest ExportTraceDialog() {
    return {Lang("Title_ExportTrace"), FileTypes({{"Filter_TextFile", "*.TXT"}}),
            QStringLiteral("TXT"), false};
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, bool checked) {
    auto* check = new QCheckBox(parent);
    check->setObjectName(QString::fromLatin1(name));
    check->setChecked(checked);
    return check;
}

QLineEdit* MakeFilterEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setClearButtonEnabled(true);
    // Accepts zero to two hexadecimal digits of either case, so each field holds at most one byte.
    // An empty field is valid and lets every row through.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,2}")), edit));
    // Two digits and the clear button; the field keeps its width when the button shows.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 60);
    return edit;
}

// The grid is at its newest row: scrolled to the bottom (or not scrollable at all).
bool AtBottom(const QTableView& view) {
    // A view that cannot scroll has a maximum of 0 and a value of 0, so it counts as at the bottom
    // and keeps following new rows.
    const QScrollBar* bar = view.verticalScrollBar();
    return bar->value() >= bar->maximum();
}

}  // namespace

TracePage::TracePage(PageContext& context, QWidget* parent) : WorkPageBase(context, parent) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->setSpacing(6);

    m_startTraceButton = MakePageButton(this, "Btn_StartTrace", 110);
    m_stopTraceButton = MakePageButton(this, "Btn_StopTrace", 110);
    m_clearTraceButton = MakePageButton(this, "Btn_ClearTrace", 110);
    m_printTraceButton = MakePageButton(this, "Btn_PrintTrace", 100);
    m_exportTraceButton = MakePageButton(this, "Btn_ExportTrace", 100);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    bar->addWidget(m_startTraceButton);
    bar->addWidget(m_stopTraceButton);
    bar->addWidget(m_clearTraceButton);
    bar->addStretch(1);
    bar->addWidget(m_printTraceButton);
    bar->addWidget(m_exportTraceButton);
    page->addLayout(bar);

    m_filterSrcLabel = MakeCaption(this, "Label_FilterSrc");
    m_filterSrcEdit = MakeFilterEdit(this, "Edit_FilterSrc");
    m_filterDestLabel = MakeCaption(this, "Label_FilterDest");
    m_filterDestEdit = MakeFilterEdit(this, "Edit_FilterDest");
    m_filterCodeLabel = MakeCaption(this, "Label_FilterCode");
    m_filterCodeEdit = MakeFilterEdit(this, "Edit_FilterCode");
    // The filter: each caption above its field.
    auto* filter = new QGridLayout;
    filter->setHorizontalSpacing(16);
    filter->setVerticalSpacing(2);
    int column = 0;
    // Every keystroke in a field re-applies the filter. The buddy lets the caption's mnemonic move
    // focus to its field.
    for (auto [label, edit] :
         {std::pair{m_filterSrcLabel, m_filterSrcEdit}, std::pair{m_filterDestLabel, m_filterDestEdit},
          std::pair{m_filterCodeLabel, m_filterCodeEdit}}) {
        label->setBuddy(edit);
        filter->addWidget(label, 0, column);
        filter->addWidget(edit, 1, column, Qt::AlignLeft);
        ++column;
        connect(edit, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    }
    // The stretch goes to the column after the last field, which keeps the three fields packed to
    // the left.
    filter->setColumnStretch(column, 1);
    page->addLayout(filter);

    // Under the fields: the damaged frames shown or not, and what the export writes.
    m_showDamagedCheck = MakeCheck(this, "Check_ShowDamagedFrames", false);
    // By default the export writes the shown rows, and damaged frames stay hidden.
    m_exportShownCheck = MakeCheck(this, "Check_ExportShownRows", true);
    auto* options = new QHBoxLayout;
    options->setSpacing(16);
    options->addWidget(m_showDamagedCheck);
    options->addWidget(m_exportShownCheck);
    options->addStretch(1);
    page->addLayout(options);
    connect(m_showDamagedCheck, &QCheckBox::toggled, this, [this] { ApplyFilter(); });

    m_traceNoticeLabel = MakeCaption(this, "Label_TraceNotice");
    m_traceNoticeLabel->setWordWrap(true);
    m_traceNoticeLabel->setVisible(false);
    page->addWidget(m_traceNoticeLabel);

    // The grid starts on the table itself; ApplyFilter puts the filter proxy in between only when
    // it could hide a row.
    m_traceTable = new TraceTableModel(this);
    m_filter = new TraceFilterModel(this);
    m_traceSource = new TraceCaptionModel(this);
    m_traceSource->setSourceModel(m_traceTable);
    m_traceGrid = new QTableView(this);
    m_traceGrid->setObjectName("Grid_Trace");
    m_traceGrid->setModel(m_traceSource);
    // Sorting stays off so the rows keep the table's order and the last row is the newest, which
    // is what following the bottom depends on.
    m_traceGrid->setSortingEnabled(false);
    m_traceGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_traceGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_traceGrid->setWordWrap(false);
    m_traceGrid->verticalHeader()->setVisible(false);
    // Each row is fixed at one text line plus 8 pixels and is never resized to its contents.
    m_traceGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_traceGrid->verticalHeader()->setDefaultSectionSize(m_traceGrid->fontMetrics().height() + 8);
    QHeaderView* header = m_traceGrid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    page->addWidget(m_traceGrid, 1);

    m_traceTimer = new QTimer(this);
    m_traceTimer->setObjectName("TraceTimer");
    m_traceTimer->setInterval(kTraceTimerMs);
    connect(m_traceTimer, &QTimer::timeout, this, [this] { onTraceTimer(); });

    connect(m_startTraceButton, &QPushButton::clicked, this, [this] { onStartTraceClicked(); });
    connect(m_stopTraceButton, &QPushButton::clicked, this, [this] { onStopTraceClicked(); });
    connect(m_clearTraceButton, &QPushButton::clicked, this, [this] { onClearTraceClicked(); });
    connect(m_printTraceButton, &QPushButton::clicked, this, [this] { onPrintTraceClicked(); });
    connect(m_exportTraceButton, &QPushButton::clicked, this, [this] { onExportTraceClicked(); });
    // Print, Export and Clear follow the table.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_traceTable, signal, this, [this] { UpdateButtons(); });
    connect(m_traceTable, &QAbstractItemModel::modelReset, this, [this] { UpdateButtons(); });
}

TraceLink TracePage::Link() const {
    // Derived on each call from the context's current link, so a new link is picked up.
    return BusTraceLink(Context().Link());
}

void TracePage::ApplyLanguage() {
    m_startTraceButton->setText(Lang("Btn_StartTrace"));
    m_stopTraceButton->setText(Lang("Btn_StopTrace"));
    m_clearTraceButton->setText(Lang("Btn_ClearTrace"));
    m_printTraceButton->setText(Lang("Btn_PrintTrace"));
    m_exportTraceButton->setText(Lang("Btn_ExportTrace"));
    m_filterSrcLabel->setText(Lang("Field_Query_TraceSrcAddr"));
    m_filterDestLabel->setText(Lang("Field_Query_TraceDestAddr"));
    m_filterCodeLabel->setText(Lang("Field_Query_TraceTransCode"));
    m_showDamagedCheck->setText(Lang("Check_ShowDamagedFrames"));
    m_exportShownCheck->setText(Lang("Check_ExportShownRows"));
    // The notice is rebuilt in the new language. The headers are retranslated before
    // SetColumnWidths measures them, and the buttons' reason tool tips are rebuilt last.
    ShowNotice();
    m_traceTable->RetranslateHeaders();
    SetColumnWidths();
    UpdateButtons();
}

void TracePage::SetColumnWidths() {
    // Each column as wide as its caption's longer line or its widest value.
    const QFontMetrics metrics = m_traceGrid->fontMetrics();
    int statusWidth = 0;
    // The status column fits the longest of the three status words in the current language.
    for (TraceStatus status : {TraceStatus::Success, TraceStatus::Test, TraceStatus::Damaged})
        statusWidth = std::max(statusWidth, metrics.horizontalAdvance(TraceStatusText(status)));
    // Columns 0 to 2 use these samples; every later column up to ColData is sized for two digits.
    const int sampleWidths[] = {metrics.horizontalAdvance(QStringLiteral("0000000")),
                                metrics.horizontalAdvance(QStringLiteral("00:00:00.000")),
                                statusWidth};
    for (int c = 0; c < TraceTableModel::ColData; ++c) {
        // The caption is read through the caption proxy, already broken into two lines, so
        // CaptionWidth measures its longer line.
        const QString caption = m_traceSource->headerData(c, Qt::Horizontal).toString();
        const int sample =
            c < 3 ? sampleWidths[c] : metrics.horizontalAdvance(QStringLiteral("00"));
        // Adds 24 pixels of padding. Example: a longer caption line of 50 pixels over a 14-pixel
        // sample gives a 74-pixel column.
        m_traceGrid->setColumnWidth(c, std::max(CaptionWidth(metrics, caption), sample) + 24);
    }
}

void TracePage::LinkChanged(bool) {
    UpdateButtons();
}

void TracePage::Entered() {
    UpdateButtons();
}

void TracePage::UpdateButtons() {
    // Stop is offered in both Tracing and StopFailed, so a failed stop can be tried again; in
    // either state Start gives the running trace as its reason.
    const bool stopAvailable = m_state != State::Idle;
    QString startWhy;
    if (stopAvailable)
        startWhy = Lang("APP_TraceRunning");
    else if (!Context().DeviceLinked())
        startWhy = NoStationReason();
    SetReason(m_startTraceButton, startWhy);
    SetReason(m_stopTraceButton, stopAvailable ? QString() : Lang("APP_TraceNotRunning"));
    // Clear, Print and Export look at the whole table, not at what the filter shows, so a filter
    // that hides every row leaves them enabled.
    const QString nothing =
        m_traceTable->Store().IsEmpty() ? Lang("APP_NothingToOutput") : QString();
    SetReason(m_clearTraceButton, nothing);
    SetReason(m_printTraceButton, nothing);
    SetReason(m_exportTraceButton, nothing);
}

void TracePage::SetState(State state) {
    m_state = state;
    // The timer runs only in Tracing: after a failed stop no more records are drained, although
    // Stop stays available.
    if (state == State::Tracing)
        m_traceTimer->start();
    else
        m_traceTimer->stop();
    UpdateButtons();
}

void TracePage::AppendBatch(const TraceRecords& records) {
    // Whether to follow is decided before the insert, because new rows raise the scroll maximum
    // and would otherwise make the grid look scrolled up.
    const bool follow = AtBottom(*m_traceGrid);
    const qsizetype damagedBefore = m_traceTable->Store().DamagedCount();
    m_traceTable->AppendBatch(records);
    const qsizetype damaged = m_traceTable->Store().DamagedCount();
    // Filtering depends on the damaged count, so the model chain is reconsidered at the moment
    // that count first leaves zero.
    if (damagedBefore == 0 && damaged > 0)
        ApplyFilter();  // the grid now shows the filter, which hides them until asked for
    if (follow)
        m_traceGrid->scrollToBottom();
    const bool dropNotice = m_traceTable->TakeDropNotice();
    // `m_rowsDropped` keeps any drop it has seen until Clear, whatever later batches report.
    m_rowsDropped = m_rowsDropped || dropNotice;
    // The notice is rebuilt only when its content can change: a new drop or a different damaged
    // count.
    if (dropNotice || damaged != damagedBefore)
        ShowNotice();
}

void TracePage::ShowNotice() {
    QStringList lines;
    if (m_rowsDropped)
        lines << LangNumber("APP_TraceRowsDropped", m_traceTable->Store().MaxRows());
    if (const qsizetype damaged = m_traceTable->Store().DamagedCount(); damaged > 0)
        lines << LangNumber("APP_TraceDamagedFrames", damaged);
    if (m_endedWithoutStop)
        lines << Lang("APP_TraceEndedWithoutStop");
    m_traceNoticeLabel->setText(lines.join(QLatin1Char('\n')));
    // Rows lost from the table in red; the rest is a quiet note.
    m_traceNoticeLabel->setStyleSheet(m_rowsDropped ? QStringLiteral("color: #b42318;")
                                                    : QString());
    // With no line to show, the label hides and gives its space to the grid.
    m_traceNoticeLabel->setVisible(!lines.isEmpty());
}

void TracePage::ApplyFilter() {
    const bool follow = AtBottom(*m_traceGrid);
    m_filter->SetFilter(m_filterSrcEdit->text(), m_filterDestEdit->text(), m_filterCodeEdit->text(),
                        m_showDamagedCheck->isChecked());
    const bool filtering = m_filter->Filtering(*m_traceTable);
    QAbstractItemModel* shown =
        filtering ? static_cast<QAbstractItemModel*>(m_filter) : m_traceTable;
    // Order matters here. The filter gets the table as its source before the caption proxy shows
    // it, and loses that source only after the caption proxy has let go. The grid therefore never
    // shows a filter without a source, and a detached filter does no mapping while the table
    // grows.
    if (m_traceSource->sourceModel() != shown) {
        if (filtering)
            m_filter->setSourceModel(m_traceTable);
        m_traceSource->setSourceModel(shown);
        if (!filtering)
            m_filter->setSourceModel(nullptr);
        SetColumnWidths();
    }
    if (follow)
        m_traceGrid->scrollToBottom();
}

void TracePage::onStartTraceClicked() {
    // Ignored unless idle, so a second click cannot start the trace twice.
    if (m_state != State::Idle)
        return;
    StationCommand start;
    start.operation = [this] { StartTrace(Link()); };
    start.finish = [this] {
        // The previous trace's note about ending without a stop is cleared before the new trace
        // begins.
        m_endedWithoutStop = false;
        ShowNotice();
        SetState(State::Tracing);
    };
    RunStationCommand(Context(), start);
}

void TracePage::onTraceTimer() {
    // An exchange of another page is running: the next tick takes the records.
    if (BusyGuard::Active())
        return;
    // Each drained batch goes through AppendBatch, which follows the bottom and refreshes the
    // notice.
    DrainTraceFrames(Link(), [this](const TraceRecords& records) { AppendBatch(records); });
}

void TracePage::onStopTraceClicked() {
    if (m_state == State::Idle)
        return;
    // The lambdas below capture `stopped` by reference, so they may be used only while this
    // function is running.
    bool stopped = false;
    StationCommand stop;
    // The timer is stopped first, so no tick drains records while the stop takes the last ones.
    stop.prepare = [this] { m_traceTimer->stop(); };
    stop.operation = [&] {
        // The records still captured go into the table before the stop is sent.
        stopped = StopTrace(Link(), [this](const TraceRecords& records) { AppendBatch(records); });
    };
    stop.finish = [&] {
        // A failed stop leaves StopFailed: the timer stays off and Stop stays offered for another
        // try.
        SetState(stopped ? State::Idle : State::StopFailed);
        if (!stopped)
            ShowInfoBox(Lang("APP_StopTraceAgain"));
    };
    // Without a station too: the capture stops here whatever the station hears.
    stop.needsLink = false;
    RunStationCommand(Context(), stop);
}

bool TracePage::CanLeave() {
    if (m_state == State::Idle)
        return true;
    if (!Context().DeviceLinked()) {
        // Nothing could carry the stop: the trace ends here, and the station, once back,
        // keeps tracing until the next Stop or its own reset.
        m_traceTimer->stop();
        EndTraceWithoutStop(Link(), [this](const TraceRecords& records) { AppendBatch(records); });
        // Set before SetState and ShowNotice so that the notice includes its line.
        m_endedWithoutStop = true;
        SetState(State::Idle);
        ShowNotice();
        return true;
    }
    onStopTraceClicked();
    // Leaving is allowed only if the stop brought the page back to Idle.
    return m_state == State::Idle;
}

void TracePage::Closing() {
    // Only the local timer stops; no stop is sent to the station.
    m_traceTimer->stop();
}

void TracePage::onClearTraceClicked() {
    // Clearing also forgets the drop and without-stop notes. The filter is then re-applied,
    // because with no damaged rows left the filter proxy may leave the chain.
    m_traceTable->Clear();
    m_rowsDropped = false;
    m_endedWithoutStop = false;
    ShowNotice();
    ApplyFilter();
}

Report TracePage::TraceReport() const {
    return BuildTraceReport(m_traceTable->Store());
}

void TracePage::onPrintTraceClicked() {
    RunCommand([this] {
        // Emptiness is checked again inside the command, so a call with an empty table shows no
        // preview.
        if (m_traceTable->Store().IsEmpty())
            return;
        ShowReportPreview(TraceReport(), Context().DialogOwner());
    });
}

void TracePage::onExportTraceClicked() {
    RunCommand([this] {
        if (m_traceTable->Store().IsEmpty())
            return;
        const FileDialogRequest request = ExportTraceDialog();
        QString fileName = CurrentPrompter().SaveFileName(Context().DialogOwner(), request);
        if (fileName.isEmpty())
            return;
        fileName = WithDefaultSuffix(fileName, request.defaultSuffix);
        // The rows the grid shows, or all of them (damaged frames included).
        const TraceRowFilter filter = m_filter->Filter();
        const auto shown = [&filter](const TraceRow& row) { return filter.Accepts(row); };
        WriteExportFile(fileName, m_exportShownCheck->isChecked()
                                      ? m_traceTable->Store().ExportLines(shown)
                                      : m_traceTable->Store().ExportLines());
    });
}
