/*
 * Main window of the configuration tool: it builds the menus, a three-panel status bar and the
 * workspace frame, and owns the serial link (m_link) and a history recorder handed to the
 * workspace. After the first show, Activated starts the link thread and a 100 ms monitor timer
 * that repaints the port and device panels. Two 500 ms timers blink a panel while its port or
 * device is down. New-device notifications move from the link thread onto the window's thread and
 * are deferred while an operation runs. Commands run through RunCommand; the history and fleet
 * windows are created on first use and kept; closing saves the window's place.
 */
#include "shell/MainWindow.h"

#include "archive/ArchiveRecorder.h"
#include "codepage/BusCodePage.h"
#include "fleetui/FleetDialog.h"
#include "history/HistoryDialog.h"
#include "lang/LanguageTexts.h"
#include "lang/Settings.h"
#include "ops/NewDeviceReply.h"
#include "ops/PortChoices.h"
#include "shell/AboutDialog.h"
#include "shell/ComSettingsDialog.h"
#include "shell/HistorySettingsDialog.h"
#include "shell/LogViewDialog.h"
#include "shell/SplashWindow.h"
#include "shell/StatusPanel.h"
#include "ui/Abort.h"
#include "ui/BusyGuard.h"
#include "ui/EnabledWithReason.h"
#include "ui/StatusPictures.h"
#include "workspace/WorkspaceFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

namespace {
// Monitor tick: the link state is polled ten times a second.
constexpr int kMonitorIntervalMs = 100;
// Half a second per blink phase, so a down panel goes through one full show-and-hide cycle each
// second.
constexpr int kBlinkIntervalMs = 500;
// Delay before a deferred new-device reply is tried again.
constexpr int kNewDeviceRetryMs = 100;
}  // namespace

// m_portOverride holds a port given on the command line. It outranks the settings' device path
// until the user picks a port in the settings or the fleet opens another station.
MainWindow::MainWindow(Settings& settings, const QString& portOverride)
    : QMainWindow(nullptr), m_settings(settings), m_portOverride(portOverride) {
    setObjectName("MainForm");
    setWindowIcon(QIcon(DoorStationPicture(64)));
    // Menus and panels come first, because ApplyLanguage and the Panel calls below write into
    // them.
    BuildMenus();
    BuildStatusBar();

    m_workspace = CreateFrame<WorkspaceFrame>(this, m_link);
    setCentralWidget(m_workspace);
    connect(m_workspace, &WorkspaceFrame::TitleChanged, this,
            [this](const QString& t) { SetTitle(t); });
    // Undo and Compare with Station follow the workspace through these signals; ApplyLanguage
    // refreshes them as well.
    connect(m_workspace, &WorkspaceFrame::UndoChanged, this, [this] { ShowUndoState(); });
    connect(m_workspace, &WorkspaceFrame::LinkStateChanged, this, [this] { ShowStationActions(); });

    // The timers are created idle: Activated starts the monitor, which starts and stops the blink
    // timers.
    m_linkMonitorTimer = new QTimer(this);
    m_linkMonitorTimer->setObjectName("RS485MonTimer");
    m_linkMonitorTimer->setInterval(kMonitorIntervalMs);
    connect(m_linkMonitorTimer, &QTimer::timeout, this, [this] { onLinkMonitorTimer(); });
    m_portBlinkTimer = new QTimer(this);
    m_portBlinkTimer->setObjectName("ComUnlinkTimer");
    m_portBlinkTimer->setInterval(kBlinkIntervalMs);
    connect(m_portBlinkTimer, &QTimer::timeout, this, [this] { onPortBlinkTimer(); });
    m_linkBlinkTimer = new QTimer(this);
    m_linkBlinkTimer->setObjectName("DevUnlinkTimer");
    m_linkBlinkTimer->setInterval(kBlinkIntervalMs);
    connect(m_linkBlinkTimer, &QTimer::timeout, this, [this] { onLinkBlinkTimer(); });

    // The thread reports a new link on its own thread; the window takes the
    // reply over on the user-interface thread.
    m_link.SetNewDeviceCallback([this](std::unique_ptr<Reply37Model> reply) {
        // A lambda holding a unique_ptr cannot be copied. The shared_ptr keeps the queued lambda
        // copyable, and the reply is moved out once on the window's thread.
        auto carried = std::make_shared<std::unique_ptr<Reply37Model>>(std::move(reply));
        QMetaObject::invokeMethod(
            this, [this, carried] { onNewDevice(std::move(*carried)); }, Qt::QueuedConnection);
    });

    // Settings load before anything that reads them. ApplyHistorySettings needs m_workspace,
    // created above, to hand it the recorder.
    LoadSettings(m_settings);
    ApplyHistorySettings();
    ApplyBusCodePage();
    ApplyQtTexts();
    MarkCurrentLanguage();
    ApplyLanguage();
    m_workspace->ApplyLanguage();
    Panel(0)->SetText(Lang("APP_Com"));
    Panel(1)->SetText(Lang("APP_Device"));
    SetTitle(ApplicationTitleText(QString()));
    // Placement comes last, after the menu bar and status bar have their content.
    PlaceWindow();
}

// The remembered rectangle is kept only when it is valid, lies wholly inside the available area
// and is at least the smallest size, with both sizes first capped to the screen. Example: a
// rectangle remembered on a screen that is gone reaches outside available, so it is replaced by
// the opening size centred on the screen.
QRect MainWindow::OpeningGeometry(const QRect& remembered, const QRect& available) {
    const QSize opening = QSize(kOpeningWidth, kOpeningHeight).boundedTo(available.size());
    const QSize smallest = QSize(kSmallestWidth, kSmallestHeight).boundedTo(available.size());
    if (remembered.isValid() && available.contains(remembered) &&
        remembered.width() >= smallest.width() && remembered.height() >= smallest.height())
        return remembered;
    QRect centred(QPoint(0, 0), opening);
    centred.moveCenter(available.center());
    return centred;
}

// The screen is the one under the remembered centre, or else the primary one; with no screen at
// all, only the opening size is applied.
void MainWindow::PlaceWindow() {
    const QRect remembered = m_settings.WindowGeometry();
    QScreen* screen =
        remembered.isValid() ? QGuiApplication::screenAt(remembered.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen) {
        resize(kOpeningWidth, kOpeningHeight);
        return;
    }
    const QRect available = screen->availableGeometry();
    // The minimum is capped to the screen, so a small screen can still hold the window.
    setMinimumSize(QSize(kSmallestWidth, kSmallestHeight).boundedTo(available.size()));
    const QRect placed = OpeningGeometry(remembered, available);
    // Equal only when OpeningGeometry kept the remembered rectangle, which is then applied as it
    // is.
    if (placed == remembered) {
        setGeometry(placed);
        return;
    }
    // The first time (or after a change of screens): the opening size, the whole window with
    // its frame centred on the screen. A screen smaller than the opening size (a virtual one
    // without a desktop) still gets the opening size; a window manager keeps it on screen.
    resize(kOpeningWidth, kOpeningHeight);
    QRect frame = frameGeometry();
    frame.moveCenter(available.center());
    move(frame.topLeft());
}

void MainWindow::RememberPlace() {
    // Only after the first show, so a window that never appeared does not overwrite the saved
    // place. normalGeometry keeps the unmaximized rectangle of a maximized window.
    if (!m_shown)
        return;
    m_settings.SetWindowGeometry(normalGeometry());
    // The place is a convenience: a settings file that cannot be written now was said when
    // the settings were changed.
    m_settings.SaveSettings();
}

MainWindow::~MainWindow() {
    // The workspace holds the raw recorder pointer. As the central widget it is deleted by the
    // base class destructor, after m_recorder is gone, so it is cleared first and never points at
    // a destroyed recorder.
    m_workspace->SetRecorder(nullptr);
    m_linkMonitorTimer->stop();
    m_link.Stop();
}

void MainWindow::BuildMenus() {
    // Actions start without text; ApplyLanguage supplies it.
    m_fileMenu = menuBar()->addMenu(QString());
    m_fileMenu->setObjectName("MM_File");
    m_fileNewAction = m_fileMenu->addAction(QString(), this, [this] { onFileNew(); });
    m_fileNewAction->setObjectName("MM_File_New");
    m_fileNewAction->setShortcut(QKeySequence::New);
    m_fileOpenAction = m_fileMenu->addAction(QString(), this, [this] { onFileOpen(); });
    m_fileOpenAction->setObjectName("MM_File_Open");
    m_fileOpenAction->setShortcut(QKeySequence::Open);
    m_fileSaveAction = m_fileMenu->addAction(QString(), this, [this] { onFileSave(); });
    m_fileSaveAction->setObjectName("MM_File_Save");
    m_fileSaveAction->setShortcut(QKeySequence::Save);
    m_fileSaveAsAction = m_fileMenu->addAction(QString(), this, [this] { onFileSaveAs(); });
    m_fileSaveAsAction->setObjectName("MM_File_SaveAs");
    m_fileMenu->addSeparator();
    // The reason Compare with Station is not offered shows as its tool tip.
    m_fileMenu->setToolTipsVisible(true);
    m_fileCompareAction =
        m_fileMenu->addAction(QString(), this, [this] { onFileCompareWithStation(); });
    m_fileCompareAction->setObjectName("MM_File_CompareWithStation");
    m_fileHistoryAction = m_fileMenu->addAction(QString(), this, [this] { onFileHistory(); });
    m_fileHistoryAction->setObjectName("MM_File_History");
    m_fileFleetAction = m_fileMenu->addAction(QString(), this, [this] { onFileFleet(); });
    m_fileFleetAction->setObjectName("MM_File_Fleet");
    m_fileMenu->addSeparator();
    // Exit goes through close(), so the busy check and save question apply to it too.
    m_fileExitAction = m_fileMenu->addAction(QString(), this, [this] { close(); });
    m_fileExitAction->setObjectName("MM_File_Exit");

    m_editMenu = menuBar()->addMenu(QString());
    m_editMenu->setObjectName("MM_Edit");
    // The reason Undo is not offered shows as its tool tip.
    m_editMenu->setToolTipsVisible(true);
    m_editUndoAction = m_editMenu->addAction(QString(), this, [this] { onEditUndo(); });
    m_editUndoAction->setObjectName("MM_Edit_Undo");
    m_editUndoAction->setShortcut(QKeySequence::Undo);

    m_settingsMenu = menuBar()->addMenu(QString());
    m_settingsMenu->setObjectName("MM_Setting");
    m_settingsComAction = m_settingsMenu->addAction(QString(), this, [this] { onSettingsCom(); });
    m_settingsComAction->setObjectName("MM_Setting_Com");
    m_settingsHistoryAction =
        m_settingsMenu->addAction(QString(), this, [this] { onSettingsHistory(); });
    m_settingsHistoryAction->setObjectName("MM_Setting_History");
    m_languageMenu = m_settingsMenu->addMenu(QString());
    m_languageMenu->setObjectName("MM_Setting_Language");
    m_languageGroup = new QActionGroup(this);
    m_languageGroup->setExclusive(true);
    // One checkable action per menu language, in an exclusive group. m_languages keeps each table
    // entry beside its action for ApplyLanguage and LanguageAction.
    for (const LanguageTableEntry* language : MenuLanguages()) {
        const QString code = QString::fromLatin1(language->code);
        QAction* action =
            m_languageMenu->addAction(QString(), this, [this, code] { SelectLanguage(code); });
        action->setObjectName(QStringLiteral("MM_Language_%1").arg(code));
        action->setCheckable(true);
        m_languageGroup->addAction(action);
        m_languages.push_back({language, action});
    }

    m_helpMenu = menuBar()->addMenu(QString());
    m_helpMenu->setObjectName("MM_Help");
    m_helpContentAction = m_helpMenu->addAction(QString(), this, [this] { onHelpContent(); });
    m_helpContentAction->setObjectName("MM_Help_Content");
    m_helpContentAction->setShortcut(QKeySequence::HelpContents);
    m_helpViewLogAction = m_helpMenu->addAction(QString(), this, [this] { onHelpViewLog(); });
    m_helpViewLogAction->setObjectName("MM_Help_ViewLog");
    // View Log is built hidden.
    m_helpViewLogAction->setVisible(false);
    m_helpMenu->addSeparator();
    m_helpAboutAction = m_helpMenu->addAction(QString(), this, [this] { onHelpAbout(); });
    m_helpAboutAction->setObjectName("MM_Help_About");
}

void MainWindow::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setFixedHeight(kStatusBarHeight);
    bar->setSizeGripEnabled(false);
    // One width per panel; widths[i] is read for every panel.
    const int widths[] = {100, 100, 200};
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        m_panels[i] = new StatusPanel(bar, widths[i]);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        const bool portState = i == 2;
        if (portState) {
            // At least 200 wide, the rest of the bar: the port tried and its state.
            m_panels[i]->setMinimumWidth(widths[i]);
            m_panels[i]->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        // Stretch 1 gives the third panel whatever width the first two leave.
        bar->addWidget(m_panels[i], portState ? 1 : 0);
    }
}

void MainWindow::ApplyLanguage() {
    m_fileMenu->setTitle(Lang("Label_MM_File"));
    m_settingsMenu->setTitle(Lang("Label_MM_Setting"));
    m_helpMenu->setTitle(Lang("Label_MM_Help"));
    m_fileNewAction->setText(Lang("Label_MM_File_New"));
    m_fileOpenAction->setText(Lang("Label_MM_File_Open"));
    m_fileSaveAction->setText(Lang("Label_MM_File_Save"));
    m_fileSaveAsAction->setText(Lang("Label_MM_File_SaveAs"));
    m_fileCompareAction->setText(Lang("Label_MM_File_CompareWithStation"));
    // Called after the texts are set, because the reasons shown in the tool tips are language
    // texts too.
    ShowStationActions();
    m_fileHistoryAction->setText(Lang("Label_MM_File_History"));
    m_fileFleetAction->setText(Lang("Label_MM_File_Fleet"));
    m_fileExitAction->setText(Lang("Label_MM_File_Exit"));
    m_editMenu->setTitle(Lang("Label_MM_Edit"));
    m_editUndoAction->setText(Lang("Label_MM_Edit_Undo"));
    ShowUndoState();
    m_settingsComAction->setText(Lang("Label_MM_Setting_Com"));
    m_settingsHistoryAction->setText(Lang("Label_MM_Setting_History"));
    // Open history and fleet windows are retranslated along with the main window.
    if (m_historyDialog)
        m_historyDialog->ApplyLanguage();
    m_languageMenu->setTitle(Lang("Label_MM_Setting_Language"));
    m_helpContentAction->setText(Lang("Label_MM_Help_Content"));
    m_helpViewLogAction->setText(Lang("Label_MM_Help_ViewLog"));
    m_helpAboutAction->setText(Lang("Label_MM_Help_About"));
    // A language is shown only when it has a caption in the current texts and a language file
    // exists for its code.
    for (const LanguageEntry& entry : m_languages) {
        const QString caption = Lang(entry.language->menuCaptionKey);
        entry.action->setText(caption);
        entry.action->setVisible(
            !caption.isEmpty() &&
            !FindLanguageFile(QString::fromLatin1(entry.language->code)).isEmpty());
    }
    if (m_fleetDialog)
        m_fleetDialog->ApplyLanguage();
}

// Case-insensitive match on the three-letter code; nullptr when nothing matches.
QAction* MainWindow::LanguageAction(const QString& code) const {
    for (const LanguageEntry& entry : m_languages)
        if (code.compare(QLatin1String(entry.language->code), Qt::CaseInsensitive) == 0)
            return entry.action;
    return nullptr;
}

// Checks the language in force, falling back to ENU when its code has no action.
void MainWindow::MarkCurrentLanguage() {
    QAction* action = LanguageAction(CurrentLanguageTexts().CurrentCode());
    if (!action)
        action = LanguageAction(QStringLiteral("ENU"));
    action->setChecked(true);
}

void MainWindow::ApplyQtTexts() {
    m_qtTexts.Apply(CurrentLanguageTexts().CurrentCode());
}

// The code page in the settings wins. When that setting is empty or the page is rejected, the
// current language's page is used; e.g. an empty setting under FRA sets
// BusCodePageForLanguage("FRA").
void MainWindow::ApplyBusCodePage() {
    const QByteArray page = m_settings.CodePage().isEmpty()
                                ? BusCodePageForLanguage(CurrentLanguageTexts().CurrentCode())
                                : m_settings.CodePage();
    if (!SetBusCodePage(page))
        SetBusCodePage(BusCodePageForLanguage(CurrentLanguageTexts().CurrentCode()));
}

void MainWindow::SetTitle(const QString& title) {
    setWindowTitle(title);
}

void MainWindow::ShowUndoState() {
    // Without a workspace, Undo is not offered.
    const bool offered = m_workspace && m_workspace->CanUndo();
    m_editUndoAction->setEnabled(offered);
    // Offered, the tool tip is the action's text again.
    m_editUndoAction->setToolTip(offered ? QString() : Lang("APP_NothingToUndo"));
}

void MainWindow::ShowStationActions() {
    // Compare with Station is offered only while the workspace shows a linked station; otherwise
    // NoStationReason() becomes its tool tip.
    const bool linked = m_workspace && m_workspace->LinkShown();
    m_fileCompareAction->setEnabled(linked);
    m_fileCompareAction->setToolTip(linked ? QString() : NoStationReason());
}

bool MainWindow::StartSimulation(QString* error) {
    // Port number and baud come from the settings, with no device path. The simulated device's
    // path becomes the override, so later StartCommThread calls reopen it.
    m_link.SetPort(m_settings.PortNum(), m_settings.BaudRate(), QString());
    if (!m_link.StartSimulation(error))
        return false;
    m_portOverride = m_link.DevicePath();
    return true;
}

void MainWindow::ApplyPortSettings() {
    // The override, when set, replaces the device path from the settings.
    m_link.SetPort(m_settings.PortNum(), m_settings.BaudRate(),
                   m_portOverride.isEmpty() ? m_settings.Device() : m_portOverride);
}

void MainWindow::StartCommThread() {
    ApplyPortSettings();
    m_link.Start();
}

void MainWindow::StopCommThread() {
    m_link.Stop();
}

void MainWindow::Activated() {
    // Runs on every activation; m_closed prevents a restart after closing.
    if (m_closed)
        return;
    StartCommThread();
    m_linkMonitorTimer->start();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Activated();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // First show only: the splash finishes, and Activated is queued through a zero-delay timer so
    // the link starts even if no activation event comes.
    if (m_shown)
        return;
    m_shown = true;
    if (m_splash)
        m_splash->Finish();
    // Without a window manager the window may never be activated; the link
    // must come up all the same.
    QTimer::singleShot(0, this, [this] { Activated(); });
}

void MainWindow::onLinkMonitorTimer() {
    // The status follows the link also while an operation runs or a box is open: nothing here
    // starts an exchange (a new station is taken up by onNewDevice, which waits for the
    // operation to end), so there is nothing to hold off.
    ShowPortState();
    // Port closed: the panels go to the down state once and the blink timers take over. Later
    // ticks return early while the port blink runs, so the blinking is not reset.
    if (!m_link.PortOpen()) {
        if (m_portBlinkTimer->isActive())
            return;
        Panel(0)->SetPicture(kPicPortClosed);
        Panel(0)->SetText(Lang("APP_Com"));
        Panel(1)->SetPicture(kPicDeviceUnlinked);
        Panel(1)->SetText(Lang("APP_Device"));
        m_workspace->SetLinkState(false);
        m_portBlinkTimer->start();
        m_linkBlinkTimer->start();
        return;
    }
    if (m_portBlinkTimer->isActive())
        m_portBlinkTimer->stop();
    // Each write happens only on change, because this runs every 100 ms.
    if (Panel(0)->Picture() != kPicPortOpen)
        Panel(0)->SetPicture(kPicPortOpen);
    if (Panel(0)->Text() != Lang("APP_Com"))
        Panel(0)->SetText(Lang("APP_Com"));
    // With a linked device, the blink stops and the workspace is told on each tick that the link
    // is up.
    if (DeviceLinked()) {
        if (m_linkBlinkTimer->isActive())
            m_linkBlinkTimer->stop();
        if (Panel(1)->Picture() != kPicDeviceLinked)
            Panel(1)->SetPicture(kPicDeviceLinked);
        if (Panel(1)->Text() != Lang("APP_Device"))
            Panel(1)->SetText(Lang("APP_Device"));
        m_workspace->SetLinkState(true);
        return;
    }
    // Port open but no device: the down state is set once, then left to the device blink.
    if (m_linkBlinkTimer->isActive())
        return;
    Panel(1)->SetPicture(kPicDeviceUnlinked);
    Panel(1)->SetText(Lang("APP_Device"));
    m_linkBlinkTimer->start();
    m_workspace->SetLinkState(false);
}

QString MainWindow::PortStateText() const {
    // Empty while the link thread is not running.
    if (!m_link.Running())
        return QString();
    // "COM1 /dev/ttyUSB0: No such file or directory (no such device)": the port tried and why
    // it is not open; once open, the device in use.
    const bool byNumber = m_portOverride.isEmpty() && m_settings.Device().isEmpty();
    const QString port = byNumber ? QStringLiteral("COM%1 ").arg(m_settings.PortNum()) : QString();
    if (m_link.PortOpen())
        return port + m_link.PortDescription();
    const QString error = m_link.PortError();
    if (error.startsWith(port.trimmed() + QLatin1Char(':')))
        return error;  // "COM0: no such port" names the port already
    return port + (error.isEmpty() ? m_link.DevicePath() : error);
}

void MainWindow::ShowPortState() {
    // Writes only on change, because the monitor calls this on every tick.
    const QString text = PortStateText();
    if (Panel(0)->toolTip() != text)
        Panel(0)->setToolTip(text);
    if (Panel(2)->Text() != text) {
        Panel(2)->SetText(text);
        Panel(2)->setToolTip(text);
    }
}

void MainWindow::Blink(StatusPanel* panel, int picture, const char* textKey) {
    // Blinks also while a box is open: the state shown is the state now.
    if (panel->Picture() < 0) {
        panel->SetPicture(picture);
        panel->SetText(Lang(textKey));
    } else {
        panel->SetPicture(-1);
        panel->SetText(QString());
    }
}

void MainWindow::onPortBlinkTimer() {
    Blink(Panel(0), kPicPortClosed, "APP_Com");
}
void MainWindow::onLinkBlinkTimer() {
    Blink(Panel(1), kPicDeviceUnlinked, "APP_Device");
}

void MainWindow::onNewDevice(std::unique_ptr<Reply37Model> reply) {
    // Null replies and replies arriving after close are dropped.
    if (!reply || m_closed)
        return;
    if (BusyGuard::Active() || m_handlingNewDevice) {
        // An operation or an earlier new-device question is under way: keep
        // the latest notification and handle it once that has ended.
        const bool scheduled = m_pendingNewDevice != nullptr;
        m_pendingNewDevice = std::move(reply);
        if (!scheduled)
            QTimer::singleShot(kNewDeviceRetryMs, this,
                               [this] { onNewDevice(std::move(m_pendingNewDevice)); });
        return;
    }
    // The flag is up while RunCommand may show a box, so a reply arriving meanwhile is deferred
    // rather than asked about inside that box.
    m_handlingNewDevice = true;
    // reply is captured by reference; the lambda runs before RunCommand returns.
    RunCommand([&] {
        if (!BusLink::IsValidModel(reply->Model())) {
            ShowErrorBox(Lang("APP_InvalidDeviceLink"));
            return;
        }
        m_workspace->CheckNewDevice();
    });
    m_handlingNewDevice = false;
}

void MainWindow::SavePrompt() {
    // The pages are queried before the workspace asks its own question about unsaved changes.
    m_workspace->QueryPagesSave();
    m_workspace->AskToSaveChanges();
}

void MainWindow::onFileNew() {
    // The save question comes first, then a fresh device and an untitled caption.
    RunCommand([this] {
        SavePrompt();
        m_workspace->NewDevice();
        SetTitle(ApplicationTitleText(QString()));
    });
}

void MainWindow::onFileOpen() {
    RunCommand([this] {
        SavePrompt();
        m_workspace->LoadFromFile();
    });
}

void MainWindow::onFileSave() {
    RunCommand([this] { m_workspace->Save(); });
}

void MainWindow::onFileSaveAs() {
    RunCommand([this] { m_workspace->SaveAs(); });
}

void MainWindow::onFileCompareWithStation() {
    // Handed straight to the workspace's click handler, without RunCommand.
    m_workspace->onCompareWithStationClicked();
}

void MainWindow::onFileFleet() {
    // Built on first use; after that it is only shown again.
    if (!m_fleetDialog) {
        FleetWindowSetup setup = WindowFleetSetup();
        // The fleet reads and records into the window's history, as its settings say.
        QString error;
        setup.options.archive = WindowArchiveLocation(m_settings, &error);
        // Recording is on only when the settings ask for it and an archive location was found;
        // otherwise archiveProblem carries the error text.
        setup.options.record = m_settings.RecordHistory() && setup.options.archive.has_value();
        setup.archiveProblem = setup.options.archive ? QString() : error;
        // Opening a station from the fleet goes through this window's OpenStationPort.
        setup.openInWorkspace = [this](const QString& port) { OpenStationPort(port); };
        m_fleetDialog = CreateForm<FleetDialog>(this, std::move(setup));
    }
    // Modeless: show, raise and activate bring an existing fleet window to the front.
    m_fleetDialog->show();
    m_fleetDialog->raise();
    m_fleetDialog->activateWindow();
}

void MainWindow::OpenStationPort(const QString& port) {
    RunCommand([&] {
        // The save question comes before the port changes. The given port then becomes the
        // override: a running link restarts on it, and a stopped one only gets it for its next
        // start.
        SavePrompt();
        m_portOverride = port;
        if (m_link.Running()) {
            StopCommThread();
            StartCommThread();
        } else {
            ApplyPortSettings();
        }
        activateWindow();
    });
}

void MainWindow::onEditUndo() {
    RunCommand([this] { m_workspace->Undo(); });
    // Runs after RunCommand returns, whatever its result, so the Undo entry matches the workspace.
    ShowUndoState();
}

void MainWindow::onSettingsCom() {
    RunCommand([this] {
        auto form = CreateForm<ComSettingsDialog>(this, m_settings.PortNum(), m_settings.BaudRate(),
                                                  m_settings.Device(), ComPortDevice);
        if (ExecForm(*form) != QDialog::Accepted)
            return;
        // Only a new port number or device path clears the override. A new baud rate alone keeps
        // the command-line port, which is reopened at the new rate on restart.
        const bool changed =
            form->ComPort() != m_settings.PortNum() || form->DevicePath() != m_settings.Device();
        m_settings.SetPortNum(form->ComPort());
        m_settings.SetBaudRate(form->BaudRate());
        m_settings.SetDevice(form->DevicePath());
        // A port chosen here replaces the one given on the command line.
        if (changed)
            m_portOverride.clear();
        QString error;
        // A failed save is shown, but the new values stay in force for this session.
        if (!m_settings.SaveSettings(&error))
            ShowErrorBox(error);
        // A running link restarts with the new port; a stopped one takes the new values at its
        // next StartCommThread.
        if (m_link.Running()) {
            StopCommThread();
            StartCommThread();
        }
    });
}

void MainWindow::onSettingsHistory() {
    RunCommand([this] {
        auto form = CreateForm<HistorySettingsDialog>(this, m_settings.HistoryLocation(),
                                                      m_settings.RecordHistory());
        if (ExecForm(*form) != QDialog::Accepted)
            return;
        m_settings.SetHistoryLocation(form->Location());
        m_settings.SetRecordHistory(form->Record());
        // The recorder is rebuilt before saving, so the new location is used whether or not the
        // settings file can be written.
        ApplyHistorySettings();
        QString error;
        if (!m_settings.SaveSettings(&error))
            ShowErrorBox(error);
        // An open history window is disposed of; the next File > History builds one on the new
        // location.
        if (m_historyDialog)
            m_historyDialog->deleteLater();
    });
}

void MainWindow::ApplyHistorySettings() {
    // Recorder warnings and a missing location are reported in the status bar.
    const auto warn = [this](const QString& warning) { statusBar()->showMessage(warning); };
    QString error;
    const std::optional<ArchiveLocation> location = WindowArchiveLocation(m_settings, &error);
    // Recording off or no usable location gives a NullRecorder. Example: with recording on and a
    // location that cannot be resolved, a NullRecorder is installed and APP_NotRecordedInHistory
    // is shown with the error.
    if (!m_settings.RecordHistory() || !location)
        m_recorder = std::make_unique<NullRecorder>();
    else
        m_recorder = std::make_unique<ArchiveRecorder>(*location, warn);
    if (m_settings.RecordHistory() && !location)
        warn(FormatLangText(Lang("APP_NotRecordedInHistory"), error));
    // The workspace receives the new recorder in place of the one just released.
    m_workspace->SetRecorder(m_recorder.get());
}

HistoryDialog* MainWindow::History() const {
    return m_historyDialog;
}

void MainWindow::onFileHistory() {
    RunCommand([this] {
        QString error;
        const std::optional<ArchiveLocation> location = WindowArchiveLocation(m_settings, &error);
        // ShowErrorAndAbort is relied on to leave the command, because the lines below dereference
        // location.
        if (!location)
            ShowErrorAndAbort(Lang("APP_HistUnavailable") + u' ' + error);
        // Built once and deleted on close; while it exists, it is reloaded and brought forward
        // instead.
        if (!m_historyDialog) {
            HistoryActions actions;
            // Both actions ask about unsaved changes before loading the snapshot; restoreToStation
            // then opens the comparison with the station.
            actions.openInWorkspace = [this](const QByteArray& bytes, const QString& name) {
                SavePrompt();
                m_workspace->LoadSnapshot(bytes, name);
            };
            actions.restoreToStation = [this](const QByteArray& bytes, const QString& name) {
                SavePrompt();
                m_workspace->LoadSnapshot(bytes, name);
                m_workspace->onCompareWithStationClicked();
            };
            m_historyDialog = new HistoryDialog(this, *location, std::move(actions));
            m_historyDialog->setAttribute(Qt::WA_DeleteOnClose);
        } else {
            m_historyDialog->Reload();
        }
        m_historyDialog->show();
        m_historyDialog->raise();
        m_historyDialog->activateWindow();
    });
}

void MainWindow::SelectLanguage(const QString& code) {
    // code is used by reference; the lambda runs before RunCommand returns.
    RunCommand([&] {
        ::SelectLanguage(CurrentLanguageTexts(), code);
        // Code page and Qt texts switch before the captions. The menu then checks the language
        // actually in force, and that code is saved.
        ApplyBusCodePage();
        ApplyQtTexts();
        ApplyLanguage();
        m_workspace->ApplyLanguage();
        MarkCurrentLanguage();
        m_settings.SetLanguage(CurrentLanguageTexts().CurrentCode());
        QString error;
        if (!m_settings.SaveSettings(&error))
            ShowErrorBox(error);
    });
}

void MainWindow::onHelpContent() {
    // The manual in the language in force when there is one ("VQConfig_KV450.DEU.pdf"),
    // otherwise the English one.
    QString file = FindProgramFile(
        QStringLiteral("VQConfig_KV450.%1.pdf").arg(CurrentLanguageTexts().CurrentCode()));
    if (file.isEmpty())
        file = FindProgramFile(QStringLiteral("VQConfig_KV450.pdf"));
    // Never silent: a missing manual or a desktop without a PDF viewer is said,
    // with the path so the installer can open the manual another way.
    if (file.isEmpty()) {
        ShowErrorBox(Lang("APP_ManualNotFound"));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        ShowErrorBox(Lang("APP_ManualNoViewer") + u'\n' + QDir::toNativeSeparators(file));
}

void MainWindow::onHelpViewLog() {
    // The log view runs modally inside RunCommand.
    RunCommand([this] {
        auto form = CreateForm<LogViewDialog>(this, m_link.TakeLogLines());
        ExecForm(*form);
    });
}

void MainWindow::onHelpAbout() {
    RunCommand([this] {
        auto form = CreateForm<AboutDialog>(this);
        ExecForm(*form);
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A second close after shutdown is accepted without asking again.
    if (m_closed) {
        event->accept();
        return;
    }
    // Not in the middle of an exchange: the operation must end first.
    if (BusyGuard::Active() || !RunCommand([this] { SavePrompt(); })) {
        event->ignore();
        return;
    }
    // The fleet window closes first, then the timer, link and workspace stop. The place is saved
    // before m_closed is set, and m_closed also makes Activated and onNewDevice do nothing.
    if (m_fleetDialog)
        m_fleetDialog->close();
    m_linkMonitorTimer->stop();
    StopCommThread();
    m_workspace->Closing();
    RememberPlace();
    m_closed = true;
    event->accept();
}
