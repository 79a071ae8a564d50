#include "TracePage.h"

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

#include "BusLink.h"
#include "BusyGuard.h"
#include "DiagnosticReports.h"
#include "EnabledWithReason.h"
#include "ExportText.h"
#include "GridCaptions.h"
#include "LanguageTexts.h"
#include "PageContext.h"
#include "PageWidgets.h"
#include "ReportPreview.h"
#include "TraceFilterModel.h"
#include "TraceTableModel.h"

namespace {

// Enabled without a reason; disabled with the reason as its tool tip.
void SetReason(QWidget* control, const QString& reason) {
    SetEnabledWithReason(control, reason.isEmpty(), reason);
}

constexpr int kTraceTimerMs = 100;

const FileDialogRequest kExportTraceDialog{
    QStringLiteral("Export Trace"), QStringLiteral("TXT File|*.TXT"), QStringLiteral("TXT"), false};

QLineEdit* MakeFilterEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setClearButtonEnabled(true);
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9A-Fa-f]{0,2}")), edit));
    // Two digits and the clear button; the field keeps its width when the button shows.
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 60);
    return edit;
}

// The grid is at its newest row: scrolled to the bottom (or not scrollable at all).
bool AtBottom(const QTableView& view) {
    const QScrollBar* bar = view.verticalScrollBar();
    return bar->value() >= bar->maximum();
}

}  // namespace

TracePage::TracePage(PageContext& context, QWidget* parent) : WorkPageBase(context, parent) {
    setObjectName("Page_Trace");
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->setSpacing(6);

    Btn_StartTrace = MakePageButton(this, "Btn_StartTrace", 110);
    Btn_StopTrace = MakePageButton(this, "Btn_StopTrace", 110);
    Btn_ClearTrace = MakePageButton(this, "Btn_ClearTrace", 110);
    Btn_PrintTrace = MakePageButton(this, "Btn_PrintTrace", 100);
    Btn_ExportTrace = MakePageButton(this, "Btn_ExportTrace", 100);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    bar->addWidget(Btn_StartTrace);
    bar->addWidget(Btn_StopTrace);
    bar->addWidget(Btn_ClearTrace);
    bar->addStretch(1);
    bar->addWidget(Btn_PrintTrace);
    bar->addWidget(Btn_ExportTrace);
    page->addLayout(bar);

    Label_FilterSrc = MakeCaption(this, "Label_FilterSrc");
    Edit_FilterSrc = MakeFilterEdit(this, "Edit_FilterSrc");
    Label_FilterDest = MakeCaption(this, "Label_FilterDest");
    Edit_FilterDest = MakeFilterEdit(this, "Edit_FilterDest");
    Label_FilterCode = MakeCaption(this, "Label_FilterCode");
    Edit_FilterCode = MakeFilterEdit(this, "Edit_FilterCode");
    // The filter: each caption above its field.
    auto* filter = new QGridLayout;
    filter->setHorizontalSpacing(16);
    filter->setVerticalSpacing(2);
    int column = 0;
    for (auto [label, edit] :
         {std::pair{Label_FilterSrc, Edit_FilterSrc}, std::pair{Label_FilterDest, Edit_FilterDest},
          std::pair{Label_FilterCode, Edit_FilterCode}}) {
        label->setBuddy(edit);
        filter->addWidget(label, 0, column);
        filter->addWidget(edit, 1, column, Qt::AlignLeft);
        ++column;
        connect(edit, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    }
    filter->setColumnStretch(column, 1);
    page->addLayout(filter);

    Label_TraceNotice = MakeCaption(this, "Label_TraceNotice");
    Label_TraceNotice->setWordWrap(true);
    Label_TraceNotice->setStyleSheet(QStringLiteral("color: #b42318;"));
    Label_TraceNotice->setVisible(false);
    page->addWidget(Label_TraceNotice);

    Query_Trace = new TraceTableModel(this);
    m_filter = new TraceFilterModel(this);
    Source_Trace = new TraceCaptionModel(this);
    Source_Trace->setSourceModel(Query_Trace);
    Grid_Trace = new QTableView(this);
    Grid_Trace->setObjectName("Grid_Trace");
    Grid_Trace->setModel(Source_Trace);
    Grid_Trace->setSortingEnabled(false);
    Grid_Trace->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Trace->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Trace->setWordWrap(false);
    Grid_Trace->verticalHeader()->setVisible(false);
    Grid_Trace->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid_Trace->verticalHeader()->setDefaultSectionSize(Grid_Trace->fontMetrics().height() + 8);
    QHeaderView* header = Grid_Trace->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    page->addWidget(Grid_Trace, 1);

    TraceTimer = new QTimer(this);
    TraceTimer->setObjectName("TraceTimer");
    TraceTimer->setInterval(kTraceTimerMs);
    connect(TraceTimer, &QTimer::timeout, this, [this] { TraceTimerTimer(); });

    connect(Btn_StartTrace, &QPushButton::clicked, this, [this] { Btn_StartTraceClick(); });
    connect(Btn_StopTrace, &QPushButton::clicked, this, [this] { Btn_StopTraceClick(); });
    connect(Btn_ClearTrace, &QPushButton::clicked, this, [this] { Btn_ClearTraceClick(); });
    connect(Btn_PrintTrace, &QPushButton::clicked, this, [this] { Btn_PrintTraceClick(); });
    connect(Btn_ExportTrace, &QPushButton::clicked, this, [this] { Btn_ExportTraceClick(); });
    // Print, Export and Clear follow the table.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(Query_Trace, signal, this, [this] { UpdateButtons(); });
    connect(Query_Trace, &QAbstractItemModel::modelReset, this, [this] { UpdateButtons(); });
}

TraceLink TracePage::Link() const {
    return BusTraceLink(Context().Link());
}

void TracePage::ApplyLanguage() {
    Btn_StartTrace->setText(Lang("Btn_StartTrace"));
    Btn_StopTrace->setText(Lang("Btn_StopTrace"));
    Btn_ClearTrace->setText(Lang("Btn_ClearTrace"));
    Btn_PrintTrace->setText(Lang("Btn_PrintTrace"));
    Btn_ExportTrace->setText(Lang("Btn_ExportTrace"));
    Label_FilterSrc->setText(Lang("Field_Query_TraceSrcAddr"));
    Label_FilterDest->setText(Lang("Field_Query_TraceDestAddr"));
    Label_FilterCode->setText(Lang("Field_Query_TraceTransCode"));
    if (Label_TraceNotice->isVisible())
        Label_TraceNotice->setText(
            LangNumber("APP_TraceRowsDropped", Query_Trace->Store().MaxRows()));
    Query_Trace->RetranslateHeaders();
    SetColumnWidths();
    UpdateButtons();
}

void TracePage::SetColumnWidths() {
    // Each column as wide as its caption's longer line or its widest value.
    const QFontMetrics metrics = Grid_Trace->fontMetrics();
    const QString samples[] = {
        QStringLiteral("0000000"), QStringLiteral("00:00:00.000"),
        Lang("APP_Succ").size() > Lang("APP_Test").size() ? Lang("APP_Succ") : Lang("APP_Test")};
    for (int c = 0; c < TraceTableModel::ColData; ++c) {
        const QString caption = Source_Trace->headerData(c, Qt::Horizontal).toString();
        const QString sample = c < 3 ? samples[c] : QStringLiteral("00");
        Grid_Trace->setColumnWidth(
            c, std::max(CaptionWidth(metrics, caption), metrics.horizontalAdvance(sample)) + 24);
    }
}

void TracePage::LinkChanged(bool) {
    UpdateButtons();
}

void TracePage::Entered() {
    UpdateButtons();
}

void TracePage::UpdateButtons() {
    const bool stopAvailable = m_state != State::Idle;
    QString startWhy;
    if (stopAvailable)
        startWhy = Lang("APP_TraceRunning");
    else if (!Context().DeviceLinked())
        startWhy = NoStationReason();
    SetReason(Btn_StartTrace, startWhy);
    SetReason(Btn_StopTrace, stopAvailable ? QString() : Lang("APP_TraceNotRunning"));
    const QString nothing =
        Query_Trace->Store().IsEmpty() ? Lang("APP_NothingToOutput") : QString();
    SetReason(Btn_ClearTrace, nothing);
    SetReason(Btn_PrintTrace, nothing);
    SetReason(Btn_ExportTrace, nothing);
}

void TracePage::SetState(State state) {
    m_state = state;
    if (state == State::Tracing)
        TraceTimer->start();
    else
        TraceTimer->stop();
    UpdateButtons();
}

void TracePage::AppendBatch(const TraceRecords& records) {
    const bool follow = AtBottom(*Grid_Trace);
    Query_Trace->AppendBatch(records);
    if (follow)
        Grid_Trace->scrollToBottom();
    if (Query_Trace->TakeDropNotice()) {
        Label_TraceNotice->setText(
            LangNumber("APP_TraceRowsDropped", Query_Trace->Store().MaxRows()));
        Label_TraceNotice->setVisible(true);
    }
}

void TracePage::ApplyFilter() {
    const bool follow = AtBottom(*Grid_Trace);
    m_filter->SetFilter(Edit_FilterSrc->text(), Edit_FilterDest->text(), Edit_FilterCode->text());
    const bool filtering = m_filter->Filtering();
    QAbstractItemModel* shown =
        filtering ? static_cast<QAbstractItemModel*>(m_filter) : Query_Trace;
    if (Source_Trace->sourceModel() != shown) {
        if (filtering)
            m_filter->setSourceModel(Query_Trace);
        Source_Trace->setSourceModel(shown);
        if (!filtering)
            m_filter->setSourceModel(nullptr);
        SetColumnWidths();
    }
    if (follow)
        Grid_Trace->scrollToBottom();
}

void TracePage::Btn_StartTraceClick() {
    RunCommand([this] {
        if (!Context().DeviceLinked() || m_state != State::Idle)
            return;
        {
            PageOperation operation(Context());
            StartTrace(Link());
        }
        SetState(State::Tracing);
    });
}

void TracePage::TraceTimerTimer() {
    // An exchange of another page is running: the next tick takes the records.
    if (BusyGuard::Active())
        return;
    DrainTraceFrames(Link(), [this](const TraceRecords& records) { AppendBatch(records); });
}

void TracePage::Btn_StopTraceClick() {
    RunCommand([this] {
        if (m_state == State::Idle)
            return;
        TraceTimer->stop();
        bool stopped = false;
        {
            PageOperation operation(Context());
            // The records still captured go into the table before the stop is sent.
            stopped =
                StopTrace(Link(), [this](const TraceRecords& records) { AppendBatch(records); });
        }
        SetState(stopped ? State::Idle : State::StopFailed);
        if (!stopped)
            ShowInfoBox(Lang("APP_StopTraceAgain"));
    });
}

bool TracePage::CanLeave() {
    if (m_state != State::Idle)
        Btn_StopTraceClick();
    return m_state == State::Idle;
}

void TracePage::Closing() {
    TraceTimer->stop();
}

void TracePage::Btn_ClearTraceClick() {
    Query_Trace->Clear();
    Label_TraceNotice->clear();
    Label_TraceNotice->setVisible(false);
}

Report TracePage::TraceReport() const {
    return BuildTraceReport(Query_Trace->Store());
}

void TracePage::Btn_PrintTraceClick() {
    RunCommand([this] {
        if (Query_Trace->Store().IsEmpty())
            return;
        ShowReportPreview(TraceReport(), Context().DialogOwner());
    });
}

void TracePage::Btn_ExportTraceClick() {
    RunCommand([this] {
        if (Query_Trace->Store().IsEmpty())
            return;
        QString fileName =
            CurrentPrompter().SaveFileName(Context().DialogOwner(), kExportTraceDialog);
        if (fileName.isEmpty())
            return;
        fileName = WithDefaultSuffix(fileName, kExportTraceDialog.defaultSuffix);
        WriteExportFile(fileName, Query_Trace->Store().ExportLines());
    });
}
