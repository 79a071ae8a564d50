/*
 * Builds the workspace window from the kWorkspacePages rows and a bottom bar, then passes file
 * commands, station commands and language changes to every page in pager order. The device record
 * is the state all of them share: before a save the pages copy their edits into it
 * (StoreToDevice), and after a load, an upload or an identity read ShowRecord tells each page
 * which parts of it to show again. BarProgress connects the ops functions' progress calls to the
 * tip label, the progress bar and the Cancel flag, and redisplays the parts of the record each
 * upload step has filled. m_dataChanged and m_savePanelStr track unsaved edits and the panel
 * string last shown, and they are reset by each load, save and upload.
 */
#include "workspace/WorkspaceFrame.h"

#include "device/ButtonLayout.h"
#include "device/DeviceFile.h"
#include "device/DeviceFileError.h"
#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"
#include "lang/Settings.h"
#include "ops/BusLink.h"
#include "ops/DeviceInfoOps.h"
#include "ops/RecordChecks.h"
#include "ops/UploadOps.h"
#include "ui/EnabledWithReason.h"
#include "ui/FileTypes.h"
#include "ui/OperationRuns.h"
#include "ui/StationCommand.h"
#include "ui/TextFit.h"
#include "workspace/StationCompare.h"
#include "workspace/WorkspacePages.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// The pager index is used as the row index, which holds only while the pager keeps its pages in
// row order; at() throws std::out_of_range for an index past the table.
const WorkspacePage& PageRow(int index) {
    return kWorkspacePages.at(static_cast<std::size_t>(index));
}

// A page in its slot carries the object name of the slot's row.
WorkPageBase* NamedPage(WorkPageBase* page, int index) {
    // SetPage passes each replacement page through here as well, so the page in a slot always
    // carries that row's object name.
    page->setObjectName(QString::fromLatin1(PageRow(index).objectName));
    return page;
}

FileDialogRequest OpenDeviceDialog() {
    return {Lang("Title_Open"), FileTypes({kDeviceFileType, kAllFilesType}), QStringLiteral("ddx"),
            true};
}

FileDialogRequest SaveDeviceDialog() {
    return {Lang("Title_Save"), FileTypes({kDeviceFileType}), QStringLiteral("ddx"), false};
}

}  // namespace

// The bottom bar as the ops functions see it.
class WorkspaceFrame::BarProgress : public OpProgress {
public:
    // Holds a reference to the frame; the frame owns this object through m_progress, so the frame
    // always outlives it.
    explicit BarProgress(WorkspaceFrame& frame) : m_frame(frame) {}
    void Step(const QString& text) override { m_frame.SetTipText(text); }
    void SetMaximum(int maximum) override { m_frame.SetProgressMax(maximum); }
    void Progress(int n) override { m_frame.StepProgress(n); }
    void Done() override { m_frame.m_progressBar->setVisible(false); }
    // A click on Cancel is seen while a step lets pending events run (StepProgress).
    bool CancelRequested() override { return m_frame.m_cancelRequested; }
    // Each stored upload part redisplays only the record parts it fills; DeviceProperty refreshes
    // the info, parameter and tag parts together.
    void Stored(UploadPart part) override {
        switch (part) {
            case UploadPart::DeviceProperty:
                m_frame.ShowRecord(kRecordInfo | kRecordParams | kRecordTags);
                break;
            case UploadPart::AccessInfo:
                m_frame.ShowRecord(kRecordInfo);
                break;
            case UploadPart::ProjectName:
                m_frame.ShowRecord(kRecordProjectName);
                break;
            case UploadPart::DeviceName:
                m_frame.ShowRecord(kRecordDeviceName);
                break;
            case UploadPart::NameList:
                m_frame.ShowRecord(kRecordNameList);
                // Showing the uploaded panels counts as an edit.
                m_frame.SetDataChanged();
                break;
        }
    }

    // While a lost link is waited for, the tip says so (the step's tip comes back after) and
    // the window keeps painting; a click on Cancel is seen.
    void WaitingForLink(bool waiting) override {
        // The tip is saved or restored only when the waiting state changes, so repeated calls with
        // true do not overwrite the saved tip with the waiting text.
        if (waiting && !m_waiting) {
            m_savedTip = m_frame.m_uploadTipLabel->text();
            m_frame.SetTipText(Lang("APP_LinkWaiting"));
        } else if (!waiting && m_waiting) {
            m_frame.SetTipText(m_savedTip);
        }
        m_waiting = waiting;
        // Each call made while waiting pumps pending events once, under the same busy guard that
        // StepProgress uses.
        if (waiting) {
            BusyGuard busy;
            QCoreApplication::processEvents();
        }
    }

private:
    WorkspaceFrame& m_frame;
    bool m_waiting = false;
    QString m_savedTip;
};

WorkspaceFrame::WorkspaceFrame(QWidget* owner, BusLink& link)
    : BaseFrame(owner),
      m_link(link),
      m_device(std::make_unique<DeviceRecord>()),
      m_progress(std::make_unique<BarProgress>(*this)) {
    setObjectName("DefDeviceWorkFrame");
    m_device->SetModel(QString());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 4);
    layout->setSpacing(4);
    m_pager = new QTabWidget(this);
    m_pager->setObjectName("WorkPage");
    m_pager->setDocumentMode(false);
    layout->addWidget(m_pager, 1);

    // Pages are created in row order, so a page's pager index equals its row index, as PageRow,
    // NamedPage and PageIndexOf require.
    for (int i = 0; i < static_cast<int>(kWorkspacePages.size()); ++i) {
        WorkPageBase* page = PageRow(i).create(*this, m_pager);
        ListenToPage(page);
        m_pager->addTab(NamedPage(page, i), QString());
    }

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(10);
    m_uploadButton = new QPushButton(this);
    m_uploadButton->setObjectName("Btn_Upload");
    m_uploadButton->setMinimumSize(110, 28);
    m_uploadTipLabel = new QLabel(this);
    m_uploadTipLabel->setObjectName("Label_UploadTip");
    m_uploadTipLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName("ProgressBar");
    m_progressBar->setFixedSize(220, 18);
    m_progressBar->setTextVisible(false);
    m_progressBar->setVisible(false);
    m_cancelButton = new QPushButton(this);
    m_cancelButton->setObjectName("Btn_CancelOperation");
    m_cancelButton->setMinimumSize(80, 24);
    m_cancelButton->setVisible(false);
    bar->addWidget(m_uploadButton);
    bar->addWidget(m_uploadTipLabel, 1);
    bar->addWidget(m_progressBar);
    bar->addWidget(m_cancelButton);
    auto* barHolder = new QWidget(this);
    barHolder->setFixedHeight(36);
    barHolder->setLayout(bar);
    layout->addWidget(barHolder);

    connect(m_uploadButton, &QPushButton::clicked, this, [this] { onUploadClicked(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { onCancelOperationClicked(); });
    connect(m_pager, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });

    // Nothing that talks to the door station is offered before a station is linked.
    EnableForStation(m_uploadButton, false);
    m_dataChanged = false;
    m_savePanelStr.clear();
    // An empty name or a file that cannot be opened leaves the frame with no label mapping, and
    // GetCusLabel then returns what it is given.
    LoadCusLabels(FindProgramFile(QStringLiteral("CusLabel.ini")));
}

WorkspaceFrame::~WorkspaceFrame() = default;

void WorkspaceFrame::ApplyLanguage() {
    // The base frame is updated first, then the tab captions from the rows, then the bar's texts
    // and each page.
    BaseFrame::ApplyLanguage();
    for (int i = 0; i < PageCount(); ++i)
        m_pager->setTabText(i, Lang(PageRow(i).captionKey));
    m_uploadButton->setText(Lang("Btn_Upload"));
    m_cancelButton->setText(Lang("Btn_CancelOperation"));
    SetHint(m_uploadButton, Lang("Btn_UploadHint"));
    // Only a known linked state (1) enables the button; the unknown state (-1) counts as not
    // linked.
    EnableForStation(m_uploadButton, m_linkState == 1);
    ForEachPage([](WorkPageBase& page) { page.ApplyLanguage(); });
    // "Untitled" in the language now in force.
    emit TitleChanged(ApplicationTitleText(m_device->DeviceFile()));
    // A drop-down list keeps the size its first texts needed; after a switch it takes the
    // size of the texts now shown, as if the program had started in this language.
    for (QComboBox* box : findChildren<QComboBox*>())
        ForgetSizeHints(*box);
}

int WorkspaceFrame::PageCount() const {
    return m_pager->count();
}

// Null when the slot holds no WorkPageBase or the index is out of range; ForEachPage dereferences
// the result without checking.
WorkPageBase* WorkspaceFrame::Page(int index) const {
    return qobject_cast<WorkPageBase*>(m_pager->widget(index));
}

void WorkspaceFrame::SetPage(int index, WorkPageBase* page) {
    WorkPageBase* old = Page(index);
    const bool current = m_pager->currentIndex() == index;
    // The removeTab and insertTab calls below emit currentChanged; with m_switching set,
    // PageChanged ignores them, so neither CanLeave nor Entered runs for the swap.
    m_switching = true;
    m_pager->removeTab(index);
    m_pager->insertTab(index, NamedPage(page, index), Lang(PageRow(index).captionKey));
    if (current)
        m_pager->setCurrentIndex(index);
    m_switching = false;
    // Putting back the same page neither disconnects nor deletes it; an old page is deleted only
    // once control returns to the event loop.
    if (old && old != page) {
        old->disconnect(this);
        old->deleteLater();
    }
    // UniqueConnection keeps a page that is listened to again from sending UndoChanged twice; the
    // signal follows because the new page may answer CanUndo differently.
    ListenToPage(page);
    page->ApplyLanguage();
    emit UndoChanged();
}

void WorkspaceFrame::ListenToPage(WorkPageBase* page) {
    connect(page, &WorkPageBase::UndoChanged, this, &WorkspaceFrame::UndoChanged,
            Qt::UniqueConnection);
}

bool WorkspaceFrame::CanUndo() const {
    for (int i = 0; i < PageCount(); ++i)
        if (Page(i)->CanUndo())
            return true;
    return false;
}

void WorkspaceFrame::Undo() {
    // Only the first page in pager order that can undo takes a single step back; pages further on
    // keep theirs for later calls.
    for (int i = 0; i < PageCount(); ++i) {
        if (Page(i)->CanUndo()) {
            Page(i)->Undo();  // marks the workspace changed
            return;
        }
    }
}

void WorkspaceFrame::PageChanged(int index) {
    // An index of -1 arrives when the pager has no current page.
    if (m_switching || index < 0)
        return;
    if (index != m_currentPage) {
        WorkPageBase* leaving = Page(m_currentPage);
        // A refusing page is brought back to the front with m_switching set, so the nested
        // currentChanged is ignored and m_currentPage keeps its value.
        if (leaving && !leaving->CanLeave()) {
            m_switching = true;
            m_pager->setCurrentIndex(m_currentPage);
            m_switching = false;
            return;
        }
    }
    m_currentPage = index;
    WorkPageBase* page = Page(index);
    m_uploadButton->setVisible(page->ShowsUploadButton());
    page->Entered();
}

bool WorkspaceFrame::DeviceLinked() const {
    return m_link.DeviceLinked();
}

CommandRunner WorkspaceFrame::Runner() const {
    return m_link.Runner();
}

QWidget* WorkspaceFrame::DialogOwner() const {
    return window();
}

void WorkspaceFrame::SetTitleFile(const QString& fileName) {
    emit TitleChanged(ApplicationTitleText(fileName));
}

void WorkspaceFrame::ShowRecord(RecordParts parts) {
    ForEachPage([parts](WorkPageBase& page) { page.RecordChanged(parts); });
}

void WorkspaceFrame::SetLinkState(bool linked) {
    // The first call always passes this test, because the initial -1 matches neither false (0) nor
    // true (1).
    if (m_linkState == int(linked))
        return;
    m_linkState = int(linked);
    EnableForStation(m_uploadButton, linked);
    ForEachPage([linked](WorkPageBase& page) { page.LinkChanged(linked); });
    emit LinkStateChanged(linked);
}

void WorkspaceFrame::StoreToDevice() {
    ForEachPage([](WorkPageBase& page) { page.StoreToRecord(); });
}

void WorkspaceFrame::NewDevice() {
    // After Init, only the parameter, tag and name-list parts are shown again; the info part is
    // not in the set.
    m_device->Init();
    ShowRecord(kRecordParams | kRecordTags | kRecordNameList);
    SetTitleFile(QString());
    m_savePanelStr.clear();
    m_dataChanged = false;
}

void WorkspaceFrame::LoadFromFile() {
    const QString fileName = CurrentPrompter().OpenFileName(DialogOwner(), OpenDeviceDialog());
    // An empty name means the dialog was cancelled, and the record is left unchanged.
    if (fileName.isEmpty())
        return;
    m_device->LoadFromFile(fileName);
    // The file name is set only after LoadFromFile returns, so a failed load keeps the previous
    // name.
    m_device->SetDeviceFile(fileName);
    ShowLoadedRecord(fileName, false);
}

void WorkspaceFrame::LoadSnapshot(const QByteArray& bytes, const QString& name) {
    LoadDeviceFileBytes(*m_device, bytes, name);
    m_device->SetDeviceFile(QString());
    ShowLoadedRecord(QString(), true);
}

void WorkspaceFrame::ShowLoadedRecord(const QString& fileName, bool changed) {
    // What the door station cannot take is told now, once, not later as a failed download.
    const TextMends mends = MendRecordTexts(*m_device);
    QString problems = ParamRangeMessage(ParamRangeProblems(*m_device));
    if (!problems.isEmpty())
        problems +=
            QStringLiteral(" They are marked on the page \"%1\".").arg(Lang("Label_PageParam"));
    ShowRecord(kRecordAll);
    m_savePanelStr = ShownPanelStr();
    SetTitleFile(fileName);
    // Mended texts differ from the file: offer to save them.
    m_dataChanged = changed || !mends.empty();
    // The "." filter drops empty parts before the join: with range problems but no mends the
    // report is just the problems text, and with neither the report is empty and no box appears.
    const QString report = QStringList{problems, TextMendMessage(mends)}
                               .filter(QRegularExpression(QStringLiteral(".")))
                               .join(QStringLiteral("\n\n"));
    if (!report.isEmpty())
        ShowErrorBox(report);
}

void WorkspaceFrame::Save() {
    if (m_device->DeviceFile().isEmpty()) {
        SaveAs();
        return;
    }
    // m_dataChanged is cleared only after SaveToFile returns, so a write that fails leaves the
    // edits marked unsaved.
    StoreToDevice();
    m_device->SaveToFile(m_device->DeviceFile());
    m_dataChanged = false;
}

void WorkspaceFrame::SaveAs() {
    // An edit the pages cannot take is settled before a file is asked for.
    ForEachPage([](WorkPageBase& page) { page.SettleEdits(); });
    const QString fileName = CurrentPrompter().SaveFileName(DialogOwner(), SaveDeviceDialog());
    if (fileName.isEmpty())
        SilentAbort();
    StoreToDevice();
    m_device->SaveToFile(fileName);
    m_device->SetDeviceFile(fileName);
    SetTitleFile(fileName);
    m_dataChanged = false;
}

OperationRecorder& WorkspaceFrame::Recorder() {
    if (m_recorder)
        return *m_recorder;
    // With no history set, commands are recorded into the frame's NullRecorder.
    return m_noRecorder;
}

void WorkspaceFrame::CheckNewDevice() {
    // The serial is saved before the read replaces it, so the comparison below detects a different
    // station.
    const QString rememberedSerial = m_device->Serial();
    {
        // Each PageOperation lives in its own block, so it ends before the identity is taken and
        // before any question is shown.
        PageOperation op(*this);
        ReadDeviceInfo(Runner(), *m_device);
    }
    m_linkedStation = IdentityOf(*m_device);
    ShowRecord(kRecordInfo);
    if (m_device->Serial() != rememberedSerial && ConfirmYesNo(Lang("APP_ReadNewDevice"))) {
        // The upload asks about unsaved edits first; Cancel there leaves the workspace as is.
        onUploadClicked();
        return;
    }
    {
        PageOperation op(*this);
        // This line is reached only when the station is the same one or the user declined the full
        // upload; in that case only the access info is read.
        ReadAccessInfo(Runner(), *m_device);
    }
    ShowRecord(kRecordInfo);
}

void WorkspaceFrame::onUploadClicked() {
    StationCommand upload;
    // Everything the station holds replaces the record: unsaved edits are not lost unasked.
    upload.prepare = [this] { AskToSaveChanges(); };
    upload.operation = [this] {
        m_uploadTipLabel->setVisible(true);
        UploadAll(Runner(), *m_device, *m_progress);
        // The identity and the shown panel string are taken after UploadAll returns, so they
        // describe the record just read.
        m_linkedStation = IdentityOf(*m_device);
        m_savePanelStr = ShownPanelStr();
    };
    upload.successKey = "APP_UploadSucc";
    upload.record = DeviceRun(OperationKind::Upload, *m_device, QStringLiteral("read in full"));
    RunStationCommand(*this, upload);
}

void WorkspaceFrame::onCompareWithStationClicked() {
    CompareWithStation(*this);
}

void WorkspaceFrame::onCancelOperationClicked() {
    m_cancelRequested = true;
    // Seen: the operation stops after the exchange now running.
    m_cancelButton->setEnabled(false);
}

QString WorkspaceFrame::ShownPanelStr() const {
    // The NameList page shows the panels the record's panel string names.
    return PanelConfigFromString(m_device->NameListModel()).PanelString();
}

void WorkspaceFrame::QueryPagesSave() {
    ForEachPage([](WorkPageBase& page) { page.QuerySave(); });
}

void WorkspaceFrame::AskToSaveChanges() {
    if (!m_dataChanged)
        return;
    // Cancel is the way back for a command chosen by mistake.
    switch (AskYesNoCancel(Lang("APP_ConfirmFileSave"))) {
        case YesNoCancel::Yes:
            Save();
            break;
        case YesNoCancel::No:
            break;
        case YesNoCancel::Cancel:
            SilentAbort();
    }
}

void WorkspaceFrame::Closing() {
    ForEachPage([](WorkPageBase& page) { page.Closing(); });
}

void WorkspaceFrame::SetProgressMax(int maximum) {
    m_progressBar->setMaximum(maximum);
}

void WorkspaceFrame::StepProgress(int n) {
    // A negative n advances the bar by one: from 3, n = -1 gives 4, while n = 7 sets 7.
    m_progressBar->setValue(n < 0 ? m_progressBar->value() + 1 : n);
    m_progressBar->setVisible(true);
    m_progressBar->repaint();
    // Repaint the window; the busy guard discards input and holds the scan
    // timers off meanwhile.
    BusyGuard busy;
    QCoreApplication::processEvents();
}

void WorkspaceFrame::SetTipText(const QString& text) {
    m_uploadTipLabel->setText(text);
    // Repainting at once makes the new tip visible during a long step even before events run.
    m_uploadTipLabel->repaint();
}

void WorkspaceFrame::FinishProgress() {
    m_progressBar->setVisible(false);
    m_uploadTipLabel->clear();
}

OpProgress& WorkspaceFrame::Progress() {
    return *m_progress;
}

void WorkspaceFrame::OfferCancel(bool offered) {
    // Each call clears the request flag, so a Cancel from an earlier operation never stops the
    // next one.
    m_cancelRequested = false;
    // The old reachability object is released before a new one is made; when no Cancel is offered,
    // none exists.
    m_cancelReachable.reset();
    m_cancelButton->setEnabled(offered);
    m_cancelButton->setVisible(offered);
    if (offered)
        m_cancelReachable = std::make_unique<ReachableWhileBusy>(*m_cancelButton);
}

QString WorkspaceFrame::GetCusLabel(const QString& reported) const {
    if (!m_cusLabels)
        return reported;
    // Lookup uses the lower-cased text, matching the lower-cased names LoadCusLabels stores; a
    // text with no entry is returned as given.
    const auto it = m_cusLabels->constFind(reported.toLower());
    return it == m_cusLabels->constEnd() ? reported : it.value();
}

void WorkspaceFrame::LoadCusLabels(const QString& fileName) {
    // Resetting first means a file that cannot be opened leaves no mapping, rather than the
    // previous one.
    m_cusLabels.reset();
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    QHash<QString, QString> labels;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Only the first "=" splits the line: "a=b=c" gives the name "a" and the value "b=c"; a
        // line with no "=" is skipped, and neither part is trimmed.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = line.left(eq).toLower();
        // When a name appears more than once, the first line with it is kept and later ones are
        // ignored.
        if (!labels.contains(name))
            labels.insert(name, line.mid(eq + 1));
    }
    m_cusLabels = std::move(labels);
}
