#include "workspace/NameListPage.h"

#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "ops/DownloadOps.h"
#include "report/DeviceReportSources.h"
#include "report/ReportPreview.h"
#include "ui/OperationRuns.h"
#include "ui/PageContext.h"
#include "ui/PageWidgets.h"
#include "ui/StationCommand.h"
#include "workspace/NameListEditor.h"
#include "workspace/NameListGrid.h"
#include "workspace/PanelSetupBox.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kPageButtonHeight = 28;

// Runs of blanks in a caption are where the caption breaks into two lines.
QString ButtonCaption(const QString& text) {
    static const QRegularExpression gap(QStringLiteral(" {2,}"));
    return text.trimmed().replace(gap, QStringLiteral("\n"));
}

}  // namespace

// The grid on the left, the panel set-up and the downloads on the right, the list buttons
// below. The controls are made in the order of the Tab key: the grid, the panel set-up, the
// downloads, the list buttons.
NameListPage::NameListPage(PageContext& context, QWidget* parent)
    : WorkPageBase(context, parent), m_editor(std::make_unique<NameListEditor>(context, this)) {
    m_panels = new PanelSetupBox(context, this);
    m_editor->SetButtonChoices(*m_panels);

    auto* right = new QVBoxLayout;
    right->setSpacing(6);
    right->addWidget(m_panels);
    right->addLayout(BuildDownloadButtons());
    right->addStretch(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(m_editor->Grid(), 1);
    top->addLayout(right);

    QBoxLayout* bar = m_editor->BuildButtonBar();
    m_printButton = MakePageButton(this, "Btn_Print", 90);
    bar->addStretch(1);
    bar->addWidget(m_printButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(top, 1);
    layout->addLayout(bar);

    // What the panel set-up decides reaches the rows.
    NameListEditor* editor = m_editor.get();
    connect(m_panels, &PanelSetupBox::ButtonsChanged, editor, &NameListEditor::SetButtonItems);
    connect(m_panels, &PanelSetupBox::ButtonsAssigned, editor, &NameListEditor::AssignButtons);
    connect(m_panels, &PanelSetupBox::ButtonsCleared, editor, &NameListEditor::ClearButtons);
    connect(m_panels, &PanelSetupBox::PanelsAssignedChanged, this,
            [this] { ShowDownloadButtonsState(); });
    connect(m_downloadMapButton, &QPushButton::clicked, this, [this] { onDownloadMapClicked(); });
    connect(m_downloadNameListButton, &QPushButton::clicked, this,
            [this] { onDownloadNameListClicked(); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { onPrintClicked(); });
    connect(editor, &NameListEditor::UndoChanged, this, &WorkPageBase::UndoChanged);

    m_editor->InitNameListTable();
    ApplyLanguage();
}

NameListPage::~NameListPage() = default;

QLayout* NameListPage::BuildDownloadButtons() {
    m_downloadMapButton = MakePageButton(this, "Btn_DownloadMap", 0);
    m_downloadNameListButton = MakePageButton(this, "Btn_DownloadNameList", 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(m_downloadMapButton, 1);
    row->addWidget(m_downloadNameListButton, 1);
    return row;
}

void NameListPage::ApplyLanguage() {
    WorkPageBase::ApplyLanguage();
    m_panels->ApplyLanguage();
    m_printButton->setText(Lang("Btn_Print"));
    m_downloadMapButton->setText(ButtonCaption(Lang("Btn_DownloadMap")));
    m_downloadNameListButton->setText(ButtonCaption(Lang("Btn_DownloadNameList")));
    // A caption of two lines gets their height, also where the panel above needs more room.
    for (QPushButton* button : {m_downloadMapButton, m_downloadNameListButton})
        button->setMinimumHeight(std::max(kPageButtonHeight, button->sizeHint().height()));
    ShowDownloadButtonsState();
    m_editor->ApplyLanguage();
}

// ---- the record ----------------------------------------------------------------------------

void NameListPage::RecordChanged(RecordParts parts) {
    if (parts & kRecordNameList)
        ShowNameList();
}

void NameListPage::StoreToRecord() {
    StoreNameList();
}

void NameListPage::SettleEdits() {
    m_editor->ResolvePendingRow();
}

bool NameListPage::CanUndo() const {
    return m_editor->CanUndo();
}

void NameListPage::Undo() {
    m_editor->Undo();
}

void NameListPage::ShowNameList() {
    const DeviceRecord& device = Context().Device();
    const PanelConfig shown = m_panels->ShowPanels(device);
    m_editor->ShowRows(device, shown);
}

void NameListPage::StoreNameList() {
    DeviceRecord& device = Context().Device();
    // The rows first: a row being edited that the table refuses may stop the caller here.
    m_editor->StoreRows(device);
    m_panels->StorePanels(device);
}

// ---- downloads -----------------------------------------------------------------------------

void NameListPage::LinkChanged(bool linked) {
    m_linked = linked;
    ShowDownloadButtonsState();
}

void NameListPage::ShowDownloadButtonsState() {
    // Both downloads need a linked station and buttons assigned for the panels shown.
    // Without buttons assigned for the panels shown, Button Auto Position is what to do.
    QString unassigned;
    if (!m_panels->PanelsAssigned())
        unassigned = QStringLiteral("%1 (%2)").arg(Lang("APP_NoneButton"), Lang("Btn_AutoGrid"));
    for (QPushButton* button : {m_downloadMapButton, m_downloadNameListButton})
        EnableForStation(button, m_linked, unassigned);
}

void NameListPage::onDownloadMapClicked() {
    StationCommand download;
    download.prepare = [this] { m_editor->CheckButtonPositions(); };
    download.operation = [this] {
        StoreNameList();
        DownloadButtonMap(Context().Runner(), Context().Device());
    };
    download.successKey = "APP_DownloadSucc";
    download.record = DeviceRun(OperationKind::Download, Context().Device(),
                                QStringLiteral("button map written"));
    RunStationCommand(Context(), download);
}

void NameListPage::onDownloadNameListClicked() {
    StationCommand download;
    download.prepare = [this] { m_editor->CheckButtonPositions(); };
    download.operation = [this] {
        StoreNameList();
        DownloadNameListAndUpdate(Context().Runner(), Context().Device(), Context().Progress(),
                                  [](const QString& key) {
                                      const ArrowCursor arrow;
                                      return ConfirmYesNo(Lang(key.toLatin1().constData()));
                                  });
    };
    download.successKey = "APP_DownloadSucc";
    download.record =
        DeviceRun(OperationKind::Download, Context().Device(), QStringLiteral("name list written"));
    RunStationCommand(Context(), download);
}

// ---- printing ------------------------------------------------------------------------------

Report NameListPage::PrintReportOf(bool allFlats) {
    PageContext& context = Context();
    return DeviceReportOf(
        context.Device(), DeviceReportOptions{.allFlats = allFlats},
        [&context](const QString& reported) { return context.GetCusLabel(reported); });
}

void NameListPage::StoreForPrint() {
    // The name list first (a row being edited that cannot be posted stops printing here),
    // then every other page's part, so the report shows the editors as they are now.
    StoreNameList();
    Context().StoreToDevice();
}

Report NameListPage::BuildPrintReport(bool allFlats) {
    StoreForPrint();
    return PrintReportOf(allFlats);
}

void NameListPage::onPrintClicked() {
    RunCommand([this] {
        StoreForPrint();
        // The preview is modal: the record stays as stored while its check box makes the
        // report again.
        ReportWithOption source;
        source.caption = Lang("Label_Report_AllFlats");
        source.build = [this](bool allFlats) { return PrintReportOf(allFlats); };
        ShowReportPreview(source, Context().DialogOwner());
    });
}
