/*
 * Builds the device workspace: a tab pager with six pages in PageIndex order, plus a bottom bar
 * with the Upload button, a tip label and a progress bar. The frame never calls a page by name.
 * Events such as a language change, a record change, the link going up or down, storing and
 * closing are passed to every page through its WorkPageBase hooks. The file commands and the
 * station commands update the owned device record and then tell the pages which parts to show
 * again. Progress of an operation reaches the bar through BarProgress. Model and version texts can
 * be replaced by display labels from an optional name=value file.
 */
#include "DefDeviceWorkFrame.h"

#include "AccessPage.h"
#include "BusLink.h"
#include "ButtonLayout.h"
#include "DebugPage.h"
#include "Device.h"
#include "DeviceFileError.h"
#include "DeviceInfoOps.h"
#include "EnabledWithReason.h"
#include "InfoPage.h"
#include "LanguageTexts.h"
#include "NameListPage.h"
#include "ParamPage.h"
#include "RecordChecks.h"
#include "Settings.h"
#include "ShellPages.h"
#include "TextFit.h"
#include "TracePage.h"
#include "UploadOps.h"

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

// Language keys of the tab captions, indexed by tab position. They must follow the order in which
// the constructor adds the pages and the PageIndex values.
const char* const kPageKeys[] = {"Label_PageInfo",   "Label_PageParam", "Label_PageNameList",
                                 "Label_PageAccess", "Label_PageDebug", "Label_PageTrace"};

// The open request lists both device files and all files, and its last field is true; the save
// request below offers only device files.
FileDialogRequest OpenDeviceDialog() {
    return {QStringLiteral("Open"), QStringLiteral("Device File(*.ddx)|*.ddx|All File(*.*)|*.*"),
            QStringLiteral("ddx"), true};
}

FileDialogRequest SaveDeviceDialog() {
    return {QStringLiteral("Save"), QStringLiteral("Device File(*.ddx)|*.ddx"),
            QStringLiteral("ddx"), false};
}

}  // namespace

// The bottom bar as the ops functions see it.
class TDefDeviceWorkFrame::BarProgress : public OpProgress {
public:
    // Turns the progress calls of the ops functions into updates of the bottom bar. It also turns
    // each finished upload part into a redraw of the pages.
    explicit BarProgress(TDefDeviceWorkFrame& frame) : m_frame(frame) {}
    void Step(const QString& text) override { m_frame.SetTipText(text); }
    void SetMaximum(int maximum) override { m_frame.SetProgressMax(maximum); }
    void Progress(int n) override { m_frame.StepProgress(n); }
    // Only the bar is hidden here; the tip text stays until FinishProgress clears it.
    void Done() override { m_frame.ProgressBar->setVisible(false); }
    // Each part is shown as soon as it is stored in the record, so the pages fill in while the
    // upload is still running. The device property part covers the identification, the parameters
    // and both tags.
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

private:
    TDefDeviceWorkFrame& m_frame;
};

// The members are set up in their order of declaration. BarProgress keeps a reference to this
// frame, so it lives exactly as long as the frame does.
TDefDeviceWorkFrame::TDefDeviceWorkFrame(QWidget* owner, BusLink& link)
    : TBaseFrame(owner),
      m_link(link),
      FDevice(std::make_unique<TDevice_KV450>()),
      m_progress(std::make_unique<BarProgress>(*this)) {
    setObjectName("DefDeviceWorkFrame");
    // An empty model means "nothing read yet". On a language change, InfoPage then shows Unknown
    // instead of device data.
    FDevice->SetModel(QString());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 4);
    layout->setSpacing(4);
    WorkPage = new QTabWidget(this);
    WorkPage->setObjectName("WorkPage");
    WorkPage->setDocumentMode(false);
    layout->addWidget(WorkPage, 1);

    // The param page is kept in a local because its defaults are filled in below. The other pages
    // are reached only through their tab position.
    auto* paramPage = new ParamPage(*this, WorkPage);
    for (WorkPageBase* page : std::initializer_list<WorkPageBase*>{
             new InfoPage(*this, WorkPage), paramPage, new NameListPage(*this, WorkPage),
             new AccessPage(*this, WorkPage), new DebugPage(*this, WorkPage),
             new TracePage(*this, WorkPage)})
        WorkPage->addTab(page, QString());

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(10);
    Btn_Upload = new QPushButton(this);
    Btn_Upload->setObjectName("Btn_Upload");
    Btn_Upload->setMinimumSize(110, 28);
    Label_UploadTip = new QLabel(this);
    Label_UploadTip->setObjectName("Label_UploadTip");
    Label_UploadTip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setFixedSize(220, 18);
    ProgressBar->setTextVisible(false);
    // The bar stays hidden until StepProgress first reports a step.
    ProgressBar->setVisible(false);
    bar->addWidget(Btn_Upload);
    bar->addWidget(Label_UploadTip, 1);
    bar->addWidget(ProgressBar);
    auto* barHolder = new QWidget(this);
    barHolder->setFixedHeight(36);
    barHolder->setLayout(bar);
    layout->addWidget(barHolder);

    connect(Btn_Upload, &QPushButton::clicked, this, [this] { Btn_UploadClick(); });
    // Every tab change goes through PageChanged, which may refuse it and put the old tab back.
    connect(WorkPage, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });

    // Nothing that talks to the door station is offered before a station is linked.
    SetEnabledWithReason(Btn_Upload, false, NoStationReason());
    // The change flag is cleared after the defaults are filled in, so the state at start-up counts
    // as unchanged.
    paramPage->RestoreDefaults();
    FDataChanged = false;
    FSavePanelStr.clear();
    // Without the label file, GetCusLabel passes every reported text through unchanged.
    LoadCusLabels(FindProgramFile(QStringLiteral("CusLabel.ini")));
}

TDefDeviceWorkFrame::~TDefDeviceWorkFrame() = default;

// The base texts are set first, then the tab captions and the button. The enable call runs again
// so that the disabled reason is given in the new language, while the state still follows the last
// link state.
void TDefDeviceWorkFrame::ApplyLanguage() {
    TBaseFrame::ApplyLanguage();
    for (int i = 0; i < kPageCount; ++i)
        WorkPage->setTabText(i, Lang(kPageKeys[i]));
    Btn_Upload->setText(Lang("Btn_Upload"));
    SetHint(Btn_Upload, Lang("Btn_UploadHint"));
    SetEnabledWithReason(Btn_Upload, m_linkState == 1, NoStationReason());
    ForEachPage([](WorkPageBase& page) { page.ApplyLanguage(); });
    // A drop-down list keeps the size its first texts needed; after a switch it takes the
    // size of the texts now shown, as if the program had started in this language.
    for (QComboBox* box : findChildren<QComboBox*>())
        ForgetSizeHints(*box);
}

// Gives null for an index with no tab or for a widget that is not a page.
WorkPageBase* TDefDeviceWorkFrame::Page(int index) const {
    return qobject_cast<WorkPageBase*>(WorkPage->widget(index));
}

// Removing and inserting the tab fires currentChanged. m_switching keeps PageChanged from running
// CanLeave and Entered on that churn, so the replacement page gets no Entered call. The old page
// is deleted later, not at once, and not at all when it is inserted again.
void TDefDeviceWorkFrame::SetPage(PageIndex index, WorkPageBase* page) {
    WorkPageBase* old = Page(index);
    const bool current = WorkPage->currentIndex() == index;
    m_switching = true;
    WorkPage->removeTab(index);
    WorkPage->insertTab(index, page, Lang(kPageKeys[index]));
    if (current)
        WorkPage->setCurrentIndex(index);
    m_switching = false;
    if (old && old != page)
        old->deleteLater();
    page->ApplyLanguage();
}

// An index of -1 means no tab is left. Choosing the tab that is already current skips the CanLeave
// question.
void TDefDeviceWorkFrame::PageChanged(int index) {
    if (m_switching || index < 0)
        return;
    if (index != m_currentPage) {
        WorkPageBase* leaving = Page(m_currentPage);
        // The pager has already switched, so the old tab is selected again with m_switching set.
        // That stops this handler from running again for the step back.
        if (leaving && !leaving->CanLeave()) {
            m_switching = true;
            WorkPage->setCurrentIndex(m_currentPage);
            m_switching = false;
            return;
        }
    }
    // The current page is recorded only after the leaving page has agreed, so a refused switch
    // leaves it unchanged.
    m_currentPage = index;
    WorkPageBase* page = Page(index);
    Btn_Upload->setVisible(page->ShowsUploadButton());
    page->Entered();
}

bool TDefDeviceWorkFrame::DeviceLinked() const {
    return m_link.DeviceLinked();
}

CommandRunner TDefDeviceWorkFrame::Runner() const {
    return m_link.Runner();
}

// Dialogs are owned by the top-level window, not by this frame.
QWidget* TDefDeviceWorkFrame::DialogOwner() const {
    return window();
}

void TDefDeviceWorkFrame::SetTitleFile(const QString& fileName) {
    emit TitleChanged(ApplicationTitleText(fileName));
}

// Every page gets the same bit mask and shows only the parts it cares about.
void TDefDeviceWorkFrame::ShowRecord(RecordParts parts) {
    ForEachPage([parts](WorkPageBase& page) { page.RecordChanged(parts); });
}

// Repeated reports of the same state are dropped, so the pages hear only of real changes.
void TDefDeviceWorkFrame::SetLinkState(bool linked) {
    if (m_linkState == int(linked))
        return;
    m_linkState = int(linked);
    SetEnabledWithReason(Btn_Upload, linked, NoStationReason());
    ForEachPage([linked](WorkPageBase& page) { page.LinkChanged(linked); });
}

void TDefDeviceWorkFrame::StoreToDevice() {
    ForEachPage([](WorkPageBase& page) { page.StoreToRecord(); });
}

// Device info is left out of the redraw, so a linked station's data stays on show after New. The
// saved panel string and the change flag start empty.
void TDefDeviceWorkFrame::NewDevice() {
    FDevice->Init();
    ShowRecord(kRecordParams | kRecordTags | kRecordNameList);
    SetTitleFile(QString());
    FSavePanelStr.clear();
    FDataChanged = false;
}

// An empty name means the dialog was cancelled, and nothing is loaded.
void TDefDeviceWorkFrame::LoadFromFile() {
    const QString fileName = CurrentPrompter().OpenFileName(DialogOwner(), OpenDeviceDialog());
    if (fileName.isEmpty())
        return;
    FDevice->LoadFromFile(fileName);
    FDevice->SetDeviceFile(fileName);
    // What the door station cannot take is told now, once, not later as a failed download.
    const TextMends mends = MendRecordTexts(*FDevice);
    QString problems = ParamRangeMessage(ParamRangeProblems(*FDevice));
    if (!problems.isEmpty())
        problems +=
            QStringLiteral(" They are marked on the page \"%1\".").arg(Lang("Label_PageParam"));
    ShowRecord(kRecordAll);
    // The panels as shown become the saved baseline that the pages compare against.
    FSavePanelStr = ShownPanelStr();
    SetTitleFile(fileName);
    // Mended texts differ from the file: offer to save them.
    FDataChanged = !mends.empty();
    // The "." filter drops empty messages so that no blank paragraph is joined in. For example,
    // with mends but no range problems, the report is just the mend message.
    const QString report = QStringList{problems, TextMendMessage(mends)}
                               .filter(QRegularExpression(QStringLiteral(".")))
                               .join(QStringLiteral("\n\n"));
    if (!report.isEmpty())
        ShowErrorBox(report);
}

// A record that has never been saved takes the Save As path, with its dialog.
void TDefDeviceWorkFrame::Save() {
    if (FDevice->DeviceFile().isEmpty()) {
        SaveAs();
        return;
    }
    StoreToDevice();
    FDevice->SaveToFile(FDevice->DeviceFile());
    FDataChanged = false;
}

// SilentAbort ends the command when the dialog is cancelled. Nothing is then stored, written or
// renamed.
void TDefDeviceWorkFrame::SaveAs() {
    // An edit the pages cannot take is settled before a file is asked for.
    ForEachPage([](WorkPageBase& page) { page.SettleEdits(); });
    const QString fileName = CurrentPrompter().SaveFileName(DialogOwner(), SaveDeviceDialog());
    if (fileName.isEmpty())
        SilentAbort();
    StoreToDevice();
    FDevice->SaveToFile(fileName);
    FDevice->SetDeviceFile(fileName);
    SetTitleFile(fileName);
    FDataChanged = false;
}

// The serial is remembered before the read, so a different station can be recognised afterwards.
// Each read runs inside its own PageOperation scope, which ends before the pages redraw and before
// any question is asked.
void TDefDeviceWorkFrame::CheckNewDevice() {
    const QString rememberedSerial = FDevice->Serial();
    {
        PageOperation op(*this);
        ReadDeviceInfo(Runner(), *FDevice);
    }
    ShowRecord(kRecordInfo);
    // For a new station the user may accept a full upload instead. The separate access read is
    // then skipped.
    if (FDevice->Serial() != rememberedSerial && ConfirmYesNo(Lang("APP_ReadNewDevice"))) {
        Btn_UploadClick();
        return;
    }
    {
        PageOperation op(*this);
        ReadAccessInfo(Runner(), *FDevice);
    }
    ShowRecord(kRecordInfo);
}

void TDefDeviceWorkFrame::Btn_UploadClick() {
    // After a successful upload, the panels just read become the saved baseline.
    RunStationCommand(*this, "APP_UploadSucc", [this] {
        Label_UploadTip->setVisible(true);
        UploadAll(Runner(), *FDevice, *m_progress);
        FSavePanelStr = ShownPanelStr();
    });
}

// The stored text goes through the parsed configuration and back, so it equals the string of the
// panels the page shows rather than the raw text.
QString TDefDeviceWorkFrame::ShownPanelStr() const {
    // The NameList page shows the panels the record's panel string names.
    return PanelConfigFromString(FDevice->NameListModel()).PanelString();
}

void TDefDeviceWorkFrame::QueryPagesSave() {
    ForEachPage([](WorkPageBase& page) { page.QuerySave(); });
}

void TDefDeviceWorkFrame::Closing() {
    ForEachPage([](WorkPageBase& page) { page.Closing(); });
}

void TDefDeviceWorkFrame::SetProgressMax(int maximum) {
    ProgressBar->setMaximum(maximum);
}

// A negative n advances the bar by one, and any other value is set directly. For example, at 3,
// n=-1 gives 4 and n=7 gives 7.
void TDefDeviceWorkFrame::StepProgress(int n) {
    ProgressBar->setValue(n < 0 ? ProgressBar->value() + 1 : n);
    ProgressBar->setVisible(true);
    ProgressBar->repaint();
    // Repaint the window; the busy guard discards input and holds the scan
    // timers off meanwhile.
    BusyGuard busy;
    // Pending events are handled here so the window redraws in the middle of an operation.
    QCoreApplication::processEvents();
}

void TDefDeviceWorkFrame::SetTipText(const QString& text) {
    Label_UploadTip->setText(text);
    // Repaints at once rather than waiting for the event loop.
    Label_UploadTip->repaint();
}

void TDefDeviceWorkFrame::FinishProgress() {
    ProgressBar->setVisible(false);
    Label_UploadTip->clear();
}

OpProgress& TDefDeviceWorkFrame::Progress() {
    return *m_progress;
}

// Lookup ignores case because LoadCusLabels stores the names in lower case. For example, "ABC"
// finds the entry "abc". With no file or no entry, the reported text is returned unchanged.
QString TDefDeviceWorkFrame::GetCusLabel(const QString& reported) const {
    if (!FCusLabelList)
        return reported;
    const auto it = FCusLabelList->constFind(reported.toLower());
    return it == FCusLabelList->constEnd() ? reported : it.value();
}

void TDefDeviceWorkFrame::LoadCusLabels(const QString& fileName) {
    // The old mapping is dropped first, so a missing or unreadable file leaves no mapping at all.
    FCusLabelList.reset();
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    QHash<QString, QString> labels;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // Only the first "=" splits a line, and the value is kept as written. For example,
        // "Model=Door 1=A" maps "model" to "Door 1=A".
        const QString name = line.left(eq).toLower();
        // When a name appears more than once, its first line wins.
        if (!labels.contains(name))
            labels.insert(name, line.mid(eq + 1));
    }
    FCusLabelList = std::move(labels);
}
