/*
 * Builds the Debug page and drives it. Two spin boxes pick a range of user codes, and two buttons
 * run an online check or a diagnose over that range. The rows arrive one by one in a
 * DebugTableModel shown in a grid, with a voltage chart under it after a diagnose. RunCheck gives
 * a StationCommand to RunStationCommand: its prepare step clears the table and the summary, and
 * its operation step runs RunMonitorCheck and appends each row as it comes. Whether the voltage
 * columns are hidden records which check filled the table, and Print and Export read it.
 * UpdateButtons recomputes every button and its reason after each change of range, link, language
 * or check.
 */
#include "diagnostics/DebugPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "diagnostics/DebugTableModel.h"
#include "diagnostics/DiagnosticReports.h"
#include "diagnostics/OnlinePictures.h"
#include "diagnostics/VoltageChart.h"
#include "lang/LanguageTexts.h"
#include "ops/BusLink.h"
#include "ops/ExportText.h"
#include "report/ReportPreview.h"
#include "station/UserCode.h"
#include "ui/DipPictures.h"
#include "ui/EnabledWithReason.h"
#include "ui/FileTypes.h"
#include "ui/OperationRuns.h"
#include "ui/PageContext.h"
#include "ui/PageWidgets.h"
#include "ui/StationCommand.h"

namespace {

// Enabled without a reason; disabled with the reason as its tool tip.
void SetReason(QWidget* control, const QString& reason) {
    SetEnabledWithReason(control, reason.isEmpty(), reason);
}

// The DIP picture's height plus 6 pixels, so each picture fits inside the fixed-height rows.
constexpr int kGridRowHeight = kDipGridSize.height() + 6;

// The title follows the check kind. The only filter is text files, and "TXT" is the suffix
// WithDefaultSuffix adds later.
FileDialogRequest ExportDialog(MonitorCheckKind kind) {
    return {Lang(kind == MonitorCheckKind::Diagnose ? "Title_ExportDiagnose"
                                                    : "Title_ExportOnlineCheck"),
            FileTypes({{"Filter_TextFile", "*.TXT"}}), QStringLiteral("TXT"), false};
}

// The range keeps the value between kFirstUserCode and kLastUserCode, so RunCheck never reads a
// code outside it.
QSpinBox* MakeUserCodeEdit(QWidget* parent, const char* name, int value) {
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setRange(kFirstUserCode, kLastUserCode);
    edit->setValue(value);
    edit->setMinimumWidth(64);
    return edit;
}

}  // namespace

DebugPage::DebugPage(PageContext& context, QWidget* parent) : WorkPageBase(context, parent) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->setSpacing(6);

    // The range and the checks on top; the summary of the last check beside Print and Export.
    m_debugUserCodeCaption = MakeCaption(this, "Label_PDebugUserCode");
    m_startAddrEdit = MakeUserCodeEdit(this, "Edit_StartAddr", kFirstUserCode);
    Label3 = MakeCaption(this, "Label3");
    // The page opens with a range from the first user code to 8.
    m_endAddrEdit = MakeUserCodeEdit(this, "Edit_EndAddr", 8);
    m_onlineCheckButton = MakePageButton(this, "Btn_OnlineCheck", 120);
    m_diagnoseButton = MakePageButton(this, "Btn_Diagnose", 120);
    m_printDebugButton = MakePageButton(this, "Btn_PrintDebug", 100);
    m_exportDebugButton = MakePageButton(this, "Btn_ExportDebug", 100);
    auto* checks = new QHBoxLayout;
    checks->setSpacing(8);
    checks->addWidget(m_debugUserCodeCaption);
    checks->addWidget(m_startAddrEdit);
    checks->addWidget(Label3);
    checks->addWidget(m_endAddrEdit);
    checks->addSpacing(12);
    checks->addWidget(m_onlineCheckButton);
    checks->addWidget(m_diagnoseButton);
    checks->addStretch(1);
    page->addLayout(checks);

    m_debugSummaryLabel = MakeCaption(this, "Label_DebugSummary");
    m_debugSummaryLabel->setWordWrap(true);
    // An ignored horizontal size hint lets a long summary wrap instead of widening the page.
    m_debugSummaryLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* output = new QHBoxLayout;
    output->setSpacing(8);
    // Stretch 1 gives the label the spare width and keeps Print and Export at the right edge.
    output->addWidget(m_debugSummaryLabel, 1);
    output->addWidget(m_printDebugButton);
    output->addWidget(m_exportDebugButton);
    page->addLayout(output);

    m_debugTable = new DebugTableModel(this);
    m_debugGrid = new QTableView(this);
    m_debugGrid->setObjectName("Grid_Debug");
    m_debugGrid->setModel(m_debugTable);
    m_debugGrid->setSortingEnabled(false);
    m_debugGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_debugGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_debugGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_debugGrid->setWordWrap(false);
    m_debugGrid->verticalHeader()->setVisible(false);
    m_debugGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_debugGrid->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    QHeaderView* header = m_debugGrid->horizontalHeader();
    // Every column sizes to its contents except two: the name column takes the rest of the width,
    // and the online column's width is set in ApplyLanguage.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(DebugTableModel::ColName, QHeaderView::Stretch);
    header->setSectionResizeMode(DebugTableModel::ColOnline, QHeaderView::Interactive);
    header->setMinimumSectionSize(40);

    m_voltageChart = new VoltageChart(this);
    m_voltageChart->setObjectName("Chart_Voltage");
    m_debugSplitter = new QSplitter(Qt::Vertical, this);
    m_debugSplitter->setObjectName("Split_Debug");
    m_debugSplitter->addWidget(m_debugGrid);
    m_debugSplitter->addWidget(m_voltageChart);
    // The grid gets three parts of the height and the chart two. Neither can be collapsed to
    // nothing.
    m_debugSplitter->setStretchFactor(0, 3);
    m_debugSplitter->setStretchFactor(1, 2);
    m_debugSplitter->setChildrenCollapsible(false);
    page->addWidget(m_debugSplitter, 1);
    // The page starts as after an online check: voltage columns hidden and chart hidden, so
    // ShownKind reports OnlineCheck until a diagnose has run.
    ResetDebugTable(MonitorCheckKind::OnlineCheck);

    connect(m_onlineCheckButton, &QPushButton::clicked, this, [this] { onOnlineCheckClicked(); });
    connect(m_diagnoseButton, &QPushButton::clicked, this, [this] { onDiagnoseClicked(); });
    connect(m_printDebugButton, &QPushButton::clicked, this, [this] { onPrintDebugClicked(); });
    connect(m_exportDebugButton, &QPushButton::clicked, this, [this] { onExportDebugClicked(); });
    // Each change of either bound re-runs UpdateButtons, so a start above the end disables the
    // checks at once.
    for (QSpinBox* edit : {m_startAddrEdit, m_endAddrEdit})
        connect(edit, &QSpinBox::valueChanged, this, [this] { UpdateButtons(); });
}

void DebugPage::ApplyLanguage() {
    m_debugUserCodeCaption->setText(Lang("Label_PDebugUserCode"));
    Label3->setText(QStringLiteral("-"));
    m_onlineCheckButton->setText(Lang("Btn_OnlineCheck").trimmed());
    m_diagnoseButton->setText(Lang("Btn_Diagnose"));
    m_printDebugButton->setText(Lang("Btn_PrintDebug"));
    m_exportDebugButton->setText(Lang("Btn_ExportDebug"));
    m_debugTable->RetranslateHeaders();
    // The summary is rewritten in the new language only once a check has produced one.
    if (m_summaryRange)
        ShowSummary(m_summaryRange->first, m_summaryRange->second);
    // The online column holds the picture and the longest of the three state words.
    int words = 0;
    for (MonitorState state : {MonitorState::Online, MonitorState::Offline, MonitorState::Error})
        words =
            std::max(words, m_debugGrid->fontMetrics().horizontalAdvance(MonitorStateText(state)));
    // The width is the picture width, plus the widest of the three state words in the grid's font,
    // plus 24 pixels of padding.
    m_debugGrid->setColumnWidth(DebugTableModel::ColOnline, kOnlineGridSize.width() + words + 24);
    m_voltageChart->update();
    UpdateButtons();
}

void DebugPage::LinkChanged(bool) {
    UpdateButtons();
}

void DebugPage::Entered() {
    UpdateButtons();
}

MonitorCheckKind DebugPage::ShownKind() const {
    // This reads the column state that ResetDebugTable sets, so it changes only when a new check
    // resets the table.
    return m_debugGrid->isColumnHidden(DebugTableModel::ColWorkVoltage)
               ? MonitorCheckKind::OnlineCheck
               : MonitorCheckKind::Diagnose;
}

void DebugPage::ResetDebugTable(MonitorCheckKind kind) {
    const bool diagnose = kind == MonitorCheckKind::Diagnose;
    m_debugTable->Reset(kind);
    m_debugGrid->setColumnHidden(DebugTableModel::ColWorkVoltage, !diagnose);
    m_debugGrid->setColumnHidden(DebugTableModel::ColStandbyVoltage, !diagnose);
    m_voltageChart->SetRows({});
    m_voltageChart->setVisible(diagnose);
}

void DebugPage::AppendRow(const MonitorCheckRow& row) {
    m_debugTable->Append(row);
    m_debugGrid->scrollToBottom();
    // After a diagnose the chart is handed every row so far, so it redraws with each new row.
    if (ShownKind() == MonitorCheckKind::Diagnose)
        m_voltageChart->SetRows(m_debugTable->Rows());
}

// The counts are indexed by each state's integer value.
void DebugPage::ShowSummary(int start, int end) {
    m_summaryRange = {start, end};
    const std::vector<MonitorCheckRow>& rows = m_debugTable->Rows();
    int counts[3] = {0, 0, 0};
    for (const MonitorCheckRow& row : rows)
        ++counts[int(row.online)];
    // The user codes checked; while a check runs or after one was cut short, also the range
    // that was asked for.
    QString text = Lang("Label_PDebugUserCode") + QLatin1Char(' ') + FormatUserCode(start);
    // The last row's user code, or the start when no row has come yet. For a range of 1 to 8 where
    // rows have reached 5, the text reads "1 - 5 (1 - 8)". When the check reached 8 the bracket is
    // left out.
    const int last = rows.empty() ? start : rows.back().userCode;
    text += QStringLiteral(" - ") + FormatUserCode(last);
    if (last != end)
        text += QStringLiteral(" (%1 - %2)").arg(FormatUserCode(start), FormatUserCode(end));
    text += QStringLiteral(":  %1 %2,  %3 %4,  %5 %6")
                .arg(Lang("APP_Online"))
                .arg(counts[int(MonitorState::Online)])
                .arg(Lang("APP_Offline"))
                .arg(counts[int(MonitorState::Offline)])
                .arg(Lang("APP_ReadError"))
                .arg(counts[int(MonitorState::Error)]);
    m_debugSummaryLabel->setText(text);
}

void DebugPage::UpdateButtons() {
    const bool aboveEnd = m_startAddrEdit->value() > m_endAddrEdit->value();
    QString why;
    // A running trace takes precedence over a bad range as the reason the checks are disabled.
    if (Context().Link().Tracing())
        why = Lang("APP_TraceRunning");
    else if (aboveEnd)
        why = Lang("APP_StartAboveEnd");
    EnableForStation(m_onlineCheckButton, Context().DeviceLinked(), why);
    EnableForStation(m_diagnoseButton, Context().DeviceLinked(), why);
    // Print and Export are disabled while the table has no rows, and the reason says there is
    // nothing to output.
    const QString nothing = m_debugTable->Rows().empty() ? Lang("APP_NothingToOutput") : QString();
    SetReason(m_printDebugButton, nothing);
    SetReason(m_exportDebugButton, nothing);
    // The warning replaces the summary while start is above end. Once the range is valid again,
    // the warning, matched by its text in the current language, is cleared. The kept range is
    // dropped as well, so a language switch does not bring back an old summary.
    if (aboveEnd) {
        m_debugSummaryLabel->setText(Lang("APP_StartAboveEnd"));
    } else if (m_debugSummaryLabel->text() == Lang("APP_StartAboveEnd")) {
        m_debugSummaryLabel->clear();
        m_summaryRange.reset();
    }
}

void DebugPage::RunCheck(MonitorCheckKind kind) {
    // The bounds are read once, when the button is clicked. Later edits do not change a check that
    // is running.
    const int start = m_startAddrEdit->value();
    const int end = m_endAddrEdit->value();
    std::vector<MonitorCheckRow> checked;
    StationCommand check;
    check.prepare = [&] {
        // Resetting to this kind first makes ShownKind, the columns and the chart follow the check
        // about to run.
        ResetDebugTable(kind);
        m_debugSummaryLabel->clear();
        m_summaryRange.reset();
        if (start > end) {
            m_debugSummaryLabel->setText(Lang("APP_StartAboveEnd"));
            SilentAbort();
        }
        // The names as the NameList page holds them now.
        Context().StoreToDevice();
        // With no rows yet, this shows "start - start (start - end)" and counts of zero.
        ShowSummary(start, end);
    };
    // Each row shows as soon as it is known: a cancelled check keeps the rows checked, and the
    // user codes after them stay out of the table.
    check.operation = [&] {
        BusLink& link = Context().Link();
        // Lets the check switch the link's DetectDev setting through this callback.
        const DetectDevSwitch detectDev = [&link](bool on) { link.SetDetectDev(on); };
        RunMonitorCheck(Context().Runner(), kind, start, end, NamesOfDevice(Context().Device()),
                        Context().Progress(), detectDev,
                        [this, start, end, &checked](const MonitorCheckRow& row) {
                            checked.push_back(row);
                            AppendRow(row);
                            ShowSummary(start, end);
                        });
    };
    check.cancellable = true;
    // The record gets the kind, the rows collected in `checked` and the requested range.
    check.record = MonitorCheckRun(kind, checked, start, end);
    RunStationCommand(Context(), check);
    // Whatever way the check ended, the buttons follow the table.
    UpdateButtons();
}

void DebugPage::onOnlineCheckClicked() {
    RunCheck(MonitorCheckKind::OnlineCheck);
}

void DebugPage::onDiagnoseClicked() {
    RunCheck(MonitorCheckKind::Diagnose);
}

Report DebugPage::DebugReport() const {
    // Uses the kind that filled the table, not the button last pressed.
    return BuildMonitorReport(ShownKind(), m_debugTable->Rows(),
                              ReportStationOf(Context().Device()));
}

void DebugPage::onPrintDebugClicked() {
    RunCommand([this] {
        // The handler returns without output when the table is empty.
        if (m_debugTable->Rows().empty())
            return;
        ShowReportPreview(DebugReport(), Context().DialogOwner());
    });
}

void DebugPage::onExportDebugClicked() {
    RunCommand([this] {
        if (m_debugTable->Rows().empty())
            return;
        const MonitorCheckKind kind = ShownKind();
        const FileDialogRequest request = ExportDialog(kind);
        QString fileName = CurrentPrompter().SaveFileName(Context().DialogOwner(), request);
        // An empty name means the dialog was cancelled, so nothing is written.
        if (fileName.isEmpty())
            return;
        fileName = WithDefaultSuffix(fileName, request.defaultSuffix);
        // The kind decides which lines MonitorCheckExportLines writes for the rows.
        WriteExportFile(fileName, MonitorCheckExportLines(kind, m_debugTable->Rows()));
    });
}
