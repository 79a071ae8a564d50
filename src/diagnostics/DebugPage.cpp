#include "DebugPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "BusLink.h"
#include "DebugTableModel.h"
#include "DiagnosticReports.h"
#include "DipPictures.h"
#include "EnabledWithReason.h"
#include "ExportText.h"
#include "LanguageTexts.h"
#include "OnlinePictures.h"
#include "PageContext.h"
#include "PageWidgets.h"
#include "ReportPreview.h"
#include "VoltageChart.h"

namespace {

// Enabled without a reason; disabled with the reason as its tool tip.
void SetReason(QWidget* control, const QString& reason) {
    SetEnabledWithReason(control, reason.isEmpty(), reason);
}

constexpr int kGridRowHeight = kDipGridSize.height() + 6;

FileDialogRequest ExportDialog(MonitorCheckKind kind) {
    return {kind == MonitorCheckKind::Diagnose ? QStringLiteral("Export Diagnose Result")
                                               : QStringLiteral("Export Online Check Result"),
            QStringLiteral("TXT File|*.TXT"), QStringLiteral("TXT"), false};
}

QSpinBox* MakeUserCodeEdit(QWidget* parent, const char* name, int value) {
    auto* edit = new QSpinBox(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setRange(kFirstUserCode, kLastUserCode);
    edit->setValue(value);
    edit->setMinimumWidth(64);
    return edit;
}

QString TwoDigits(int userCode) {
    return QString::number(userCode).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

DebugPage::DebugPage(PageContext& context, QWidget* parent) : WorkPageBase(context, parent) {
    setObjectName("Page_Debug");
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->setSpacing(6);

    // The range and the checks on top; the summary of the last check beside Print and Export.
    Label_PDebugUserCode = MakeCaption(this, "Label_PDebugUserCode");
    Edit_StartAddr = MakeUserCodeEdit(this, "Edit_StartAddr", kFirstUserCode);
    Label3 = MakeCaption(this, "Label3");
    Edit_EndAddr = MakeUserCodeEdit(this, "Edit_EndAddr", 8);
    Btn_OnlineCheck = MakePageButton(this, "Btn_OnlineCheck", 120);
    Btn_Diagnose = MakePageButton(this, "Btn_Diagnose", 120);
    Btn_PrintDebug = MakePageButton(this, "Btn_PrintDebug", 100);
    Btn_ExportDebug = MakePageButton(this, "Btn_ExportDebug", 100);
    auto* checks = new QHBoxLayout;
    checks->setSpacing(8);
    checks->addWidget(Label_PDebugUserCode);
    checks->addWidget(Edit_StartAddr);
    checks->addWidget(Label3);
    checks->addWidget(Edit_EndAddr);
    checks->addSpacing(12);
    checks->addWidget(Btn_OnlineCheck);
    checks->addWidget(Btn_Diagnose);
    checks->addStretch(1);
    page->addLayout(checks);

    Label_DebugSummary = MakeCaption(this, "Label_DebugSummary");
    Label_DebugSummary->setWordWrap(true);
    Label_DebugSummary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* output = new QHBoxLayout;
    output->setSpacing(8);
    output->addWidget(Label_DebugSummary, 1);
    output->addWidget(Btn_PrintDebug);
    output->addWidget(Btn_ExportDebug);
    page->addLayout(output);

    Query_Debug = new DebugTableModel(this);
    Grid_Debug = new QTableView(this);
    Grid_Debug->setObjectName("Grid_Debug");
    Grid_Debug->setModel(Query_Debug);
    Grid_Debug->setSortingEnabled(false);
    Grid_Debug->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Debug->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Debug->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_Debug->setWordWrap(false);
    Grid_Debug->verticalHeader()->setVisible(false);
    Grid_Debug->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Grid_Debug->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    QHeaderView* header = Grid_Debug->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(DebugTableModel::ColName, QHeaderView::Stretch);
    header->setSectionResizeMode(DebugTableModel::ColOnline, QHeaderView::Interactive);
    header->setMinimumSectionSize(40);

    Chart_Voltage = new VoltageChart(this);
    Chart_Voltage->setObjectName("Chart_Voltage");
    Split_Debug = new QSplitter(Qt::Vertical, this);
    Split_Debug->setObjectName("Split_Debug");
    Split_Debug->addWidget(Grid_Debug);
    Split_Debug->addWidget(Chart_Voltage);
    Split_Debug->setStretchFactor(0, 3);
    Split_Debug->setStretchFactor(1, 2);
    Split_Debug->setChildrenCollapsible(false);
    page->addWidget(Split_Debug, 1);
    ResetDebugTable(MonitorCheckKind::OnlineCheck);

    connect(Btn_OnlineCheck, &QPushButton::clicked, this, [this] { Btn_OnlineCheckClick(); });
    connect(Btn_Diagnose, &QPushButton::clicked, this, [this] { Btn_DiagnoseClick(); });
    connect(Btn_PrintDebug, &QPushButton::clicked, this, [this] { Btn_PrintDebugClick(); });
    connect(Btn_ExportDebug, &QPushButton::clicked, this, [this] { Btn_ExportDebugClick(); });
    for (QSpinBox* edit : {Edit_StartAddr, Edit_EndAddr})
        connect(edit, &QSpinBox::valueChanged, this, [this] { UpdateButtons(); });
}

void DebugPage::ApplyLanguage() {
    Label_PDebugUserCode->setText(Lang("Label_PDebugUserCode"));
    Label3->setText(QStringLiteral("-"));
    Btn_OnlineCheck->setText(Lang("Btn_OnlineCheck").trimmed());
    Btn_Diagnose->setText(Lang("Btn_Diagnose"));
    Btn_PrintDebug->setText(Lang("Btn_PrintDebug"));
    Btn_ExportDebug->setText(Lang("Btn_ExportDebug"));
    Query_Debug->RetranslateHeaders();
    // The online column holds the picture and the longest of the three state words.
    int words = 0;
    for (MonitorState state : {MonitorState::Online, MonitorState::Offline, MonitorState::Error})
        words =
            std::max(words, Grid_Debug->fontMetrics().horizontalAdvance(MonitorStateText(state)));
    Grid_Debug->setColumnWidth(DebugTableModel::ColOnline, kOnlineGridSize.width() + words + 24);
    Chart_Voltage->update();
    UpdateButtons();
}

void DebugPage::LinkChanged(bool) {
    UpdateButtons();
}

void DebugPage::Entered() {
    UpdateButtons();
}

MonitorCheckKind DebugPage::ShownKind() const {
    return Grid_Debug->isColumnHidden(DebugTableModel::ColWorkVoltage)
               ? MonitorCheckKind::OnlineCheck
               : MonitorCheckKind::Diagnose;
}

void DebugPage::ResetDebugTable(MonitorCheckKind kind) {
    const bool diagnose = kind == MonitorCheckKind::Diagnose;
    Query_Debug->Reset(kind);
    Grid_Debug->setColumnHidden(DebugTableModel::ColWorkVoltage, !diagnose);
    Grid_Debug->setColumnHidden(DebugTableModel::ColStandbyVoltage, !diagnose);
    Chart_Voltage->SetRows({});
    Chart_Voltage->setVisible(diagnose);
}

void DebugPage::AppendRow(const MonitorCheckRow& row) {
    Query_Debug->Append(row);
    Grid_Debug->scrollToBottom();
    if (ShownKind() == MonitorCheckKind::Diagnose)
        Chart_Voltage->SetRows(Query_Debug->Rows());
}

void DebugPage::ShowSummary(int start, int end) {
    const std::vector<MonitorCheckRow>& rows = Query_Debug->Rows();
    int counts[3] = {0, 0, 0};
    for (const MonitorCheckRow& row : rows)
        ++counts[int(row.online)];
    // The user codes checked; while a check runs or after one was cut short, also the range
    // that was asked for.
    QString text = Lang("Label_PDebugUserCode") + QLatin1Char(' ') + TwoDigits(start);
    const int last = rows.empty() ? start : rows.back().userCode;
    text += QStringLiteral(" - ") + TwoDigits(last);
    if (last != end)
        text += QStringLiteral(" (%1 - %2)").arg(TwoDigits(start), TwoDigits(end));
    text += QStringLiteral(":  %1 %2,  %3 %4,  %5 %6")
                .arg(Lang("APP_Online"))
                .arg(counts[int(MonitorState::Online)])
                .arg(Lang("APP_Offline"))
                .arg(counts[int(MonitorState::Offline)])
                .arg(Lang("APP_ReadError"))
                .arg(counts[int(MonitorState::Error)]);
    Label_DebugSummary->setText(text);
}

void DebugPage::UpdateButtons() {
    const bool aboveEnd = Edit_StartAddr->value() > Edit_EndAddr->value();
    QString why;
    if (!Context().DeviceLinked())
        why = NoStationReason();
    else if (Context().Link().Tracing())
        why = Lang("APP_TraceRunning");
    else if (aboveEnd)
        why = Lang("APP_StartAboveEnd");
    SetReason(Btn_OnlineCheck, why);
    SetReason(Btn_Diagnose, why);
    const QString nothing = Query_Debug->Rows().empty() ? Lang("APP_NothingToOutput") : QString();
    SetReason(Btn_PrintDebug, nothing);
    SetReason(Btn_ExportDebug, nothing);
    if (aboveEnd)
        Label_DebugSummary->setText(Lang("APP_StartAboveEnd"));
    else if (Label_DebugSummary->text() == Lang("APP_StartAboveEnd"))
        Label_DebugSummary->clear();
}

void DebugPage::RunCheck(MonitorCheckKind kind) {
    RunCommand([this, kind] {
        if (!Context().DeviceLinked())
            return;
        const int start = Edit_StartAddr->value();
        const int end = Edit_EndAddr->value();
        ResetDebugTable(kind);
        Label_DebugSummary->clear();
        // Whatever way the check ends, the buttons follow the table.
        struct Refresh {
            DebugPage& page;
            ~Refresh() { page.UpdateButtons(); }
        } refresh{*this};
        if (start > end) {
            Label_DebugSummary->setText(Lang("APP_StartAboveEnd"));
            return;
        }
        // The names as the NameList page holds them now.
        Context().StoreToDevice();
        ShowSummary(start, end);
        BusLink& link = Context().Link();
        const DetectDevSwitch detectDev = [&link](bool on) { link.SetDetectDev(on); };
        PageOperation operation(Context());
        RunMonitorCheck(Context().Runner(), kind, start, end, NamesOfDevice(Context().Device()),
                        Context().Progress(), detectDev,
                        [this, start, end](const MonitorCheckRow& row) {
                            AppendRow(row);
                            ShowSummary(start, end);
                        });
    });
}

void DebugPage::Btn_OnlineCheckClick() {
    RunCheck(MonitorCheckKind::OnlineCheck);
}

void DebugPage::Btn_DiagnoseClick() {
    RunCheck(MonitorCheckKind::Diagnose);
}

Report DebugPage::DebugReport() const {
    return BuildMonitorReport(ShownKind(), Query_Debug->Rows());
}

void DebugPage::Btn_PrintDebugClick() {
    RunCommand([this] {
        if (Query_Debug->Rows().empty())
            return;
        ShowReportPreview(DebugReport(), Context().DialogOwner());
    });
}

void DebugPage::Btn_ExportDebugClick() {
    RunCommand([this] {
        if (Query_Debug->Rows().empty())
            return;
        const MonitorCheckKind kind = ShownKind();
        const FileDialogRequest request = ExportDialog(kind);
        QString fileName = CurrentPrompter().SaveFileName(Context().DialogOwner(), request);
        if (fileName.isEmpty())
            return;
        fileName = WithDefaultSuffix(fileName, request.defaultSuffix);
        WriteExportFile(fileName, MonitorCheckExportLines(kind, Query_Debug->Rows()));
    });
}
