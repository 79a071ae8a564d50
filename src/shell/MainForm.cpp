/*
 * Main window of the configuration tool: it builds the menus and a three-panel status bar, hosts
 * the device work frame as its central widget and owns the serial link (m_link). After the first
 * show, Activated starts the link thread and a 100 ms monitor timer whose ticks repaint the port
 * and device panels. Two 500 ms timers blink a panel while its port or device is down. New-device
 * notifications from the link thread are queued onto the window's thread and deferred while an
 * operation or an earlier question runs. Menu commands go through RunCommand; closing stops the
 * timer and the link once the save question allows it.
 */
#include "MainForm.h"

#include "Abort.h"
#include "BusCodePage.h"
#include "BusyGuard.h"
#include "ComPortMap.h"
#include "CommSettingForm.h"
#include "DefDeviceWorkFrame.h"
#include "InfoCmds.h"
#include "LanguageTexts.h"
#include "Settings.h"
#include "StatusPanel.h"
#include "StatusPictures.h"
#include "ViewLogForm.h"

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
// Monitor tick: the port and device state is polled ten times a second.
constexpr int kMonitorIntervalMs = 100;
// Half a second per blink phase, so a panel that is down goes through one full show-and-hide cycle
// each second.
constexpr int kBlinkIntervalMs = 500;
// Delay before a deferred new-device notification is tried again.
constexpr int kNewDeviceRetryMs = 100;
}  // namespace

// Each language entry pairs a three-letter code with the key of its menu caption; BuildMenus fills
// in the action pointer.
TMainForm::TMainForm(Settings& settings, const QString& portOverride)
    : QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                               Qt::MSWindowsFixedSizeDialogHint),
      m_settings(settings),
      m_portOverride(portOverride),
      m_languages{{{"ENU", "Language_English", nullptr},
                   {"FRA", "Language_French", nullptr},
                   {"DEU", "Language_German", nullptr},
                   {"ITA", "Language_Italian", nullptr},
                   {"PTG", "Language_Portuguese", nullptr},
                   {"ESP", "Language_Spanish", nullptr},
                   {"TRK", "Language_Turkish", nullptr},
                   {"SKY", "Language_Slovak", nullptr},
                   {"RUS", "Language_Russian", nullptr}}} {
    setObjectName("MainForm");
    setWindowIcon(QIcon(DoorStationPicture(64)));
    // Menus and status panels must exist before ApplyLanguage and the Panel(...) calls below,
    // which write into them.
    BuildMenus();
    BuildStatusBar();

    FDefDeviceWorkFrame = CreateFrame<TDefDeviceWorkFrame>(this, m_link);
    setCentralWidget(FDefDeviceWorkFrame);
    // The window caption follows the frame through this signal, for example when a file is opened
    // or saved.
    connect(FDefDeviceWorkFrame, &TDefDeviceWorkFrame::TitleChanged, this,
            [this](const QString& t) { SetTitle(t); });

    // The timers are only created here; Activated starts the monitor, and the monitor starts and
    // stops the two blink timers.
    RS485MonTimer = new QTimer(this);
    RS485MonTimer->setObjectName("RS485MonTimer");
    RS485MonTimer->setInterval(kMonitorIntervalMs);
    connect(RS485MonTimer, &QTimer::timeout, this, [this] { RS485MonTimerTimer(); });
    ComUnlinkTimer = new QTimer(this);
    ComUnlinkTimer->setObjectName("ComUnlinkTimer");
    ComUnlinkTimer->setInterval(kBlinkIntervalMs);
    connect(ComUnlinkTimer, &QTimer::timeout, this, [this] { ComUnlinkTimerTimer(); });
    DevUnlinkTimer = new QTimer(this);
    DevUnlinkTimer->setObjectName("DevUnlinkTimer");
    DevUnlinkTimer->setInterval(kBlinkIntervalMs);
    connect(DevUnlinkTimer, &QTimer::timeout, this, [this] { DevUnlinkTimerTimer(); });

    // The thread reports a new link on its own thread; the window takes the
    // reply over on the user-interface thread.
    m_link.SetNewDeviceCallback([this](std::unique_ptr<TDeviceCmd_37_R> reply) {
        // A lambda holding a unique_ptr cannot be copied. Wrapping the reply in a shared_ptr keeps
        // the queued lambda copyable, and the reply is moved out once when it runs on the window's
        // thread.
        auto carried = std::make_shared<std::unique_ptr<TDeviceCmd_37_R>>(std::move(reply));
        QMetaObject::invokeMethod(
            this, [this, carried] { WM_NewDevice(std::move(*carried)); }, Qt::QueuedConnection);
    });

    // Settings come first: the code page, Qt texts and captions below all follow the language they
    // make current.
    LoadSettings(m_settings);
    ApplyBusCodePage();
    ApplyQtTexts();
    MarkCurrentLanguage();
    ApplyLanguage();
    FDefDeviceWorkFrame->ApplyLanguage();
    Panel(0)->SetText(Lang("APP_Com"));
    Panel(1)->SetText(Lang("APP_Device"));
    // The window stays untitled until the frame reports a file through TitleChanged.
    SetTitle(ApplicationTitleText(QString()));

    // Client area of 761 by 608 below the menu bar.
    setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    // The whole frame, title bar included, is centred on the primary screen's free area; with no
    // screen the window keeps its default place.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TMainForm::~TMainForm() {
    // The monitor timer is stopped before the link thread.
    RS485MonTimer->stop();
    m_link.Stop();
}

// Actions start without text; ApplyLanguage fills it in, both at start and after each change of
// language.
void TMainForm::BuildMenus() {
    MM_File = menuBar()->addMenu(QString());
    MM_File->setObjectName("MM_File");
    MM_File_New = MM_File->addAction(QString(), this, [this] { MM_File_NewClick(); });
    MM_File_New->setObjectName("MM_File_New");
    MM_File_New->setShortcut(QKeySequence::New);
    MM_File_Open = MM_File->addAction(QString(), this, [this] { MM_File_OpenClick(); });
    MM_File_Open->setObjectName("MM_File_Open");
    MM_File_Open->setShortcut(QKeySequence::Open);
    MM_File_Save = MM_File->addAction(QString(), this, [this] { MM_File_SaveClick(); });
    MM_File_Save->setObjectName("MM_File_Save");
    MM_File_Save->setShortcut(QKeySequence::Save);
    MM_File_SaveAs = MM_File->addAction(QString(), this, [this] { MM_File_SaveAsClick(); });
    MM_File_SaveAs->setObjectName("MM_File_SaveAs");
    MM_File->addSeparator();
    // Exit goes through close(), so it meets the same busy check and save question as the window's
    // close button.
    MM_File_Exit = MM_File->addAction(QString(), this, [this] { close(); });
    MM_File_Exit->setObjectName("MM_File_Exit");

    MM_Setting = menuBar()->addMenu(QString());
    MM_Setting->setObjectName("MM_Setting");
    MM_Setting_Com = MM_Setting->addAction(QString(), this, [this] { MM_Setting_ComClick(); });
    MM_Setting_Com->setObjectName("MM_Setting_Com");
    MM_Setting_Language = MM_Setting->addMenu(QString());
    MM_Setting_Language->setObjectName("MM_Setting_Language");
    m_languageGroup = new QActionGroup(this);
    m_languageGroup->setExclusive(true);
    // One checkable action per language, in the exclusive group so that at most one is checked;
    // the code is captured by value for the click handler.
    for (LanguageEntry& entry : m_languages) {
        const QString code = QString::fromLatin1(entry.code);
        entry.action =
            MM_Setting_Language->addAction(QString(), this, [this, code] { SelectLanguage(code); });
        entry.action->setObjectName(QStringLiteral("MM_Language_%1").arg(code));
        entry.action->setCheckable(true);
        m_languageGroup->addAction(entry.action);
    }

    MM_Help = menuBar()->addMenu(QString());
    MM_Help->setObjectName("MM_Help");
    MM_Help_Content = MM_Help->addAction(QString(), this, [this] { MM_Help_ContentClick(); });
    MM_Help_Content->setObjectName("MM_Help_Content");
    MM_Help_Content->setShortcut(QKeySequence::HelpContents);
    MM_Help_ViewLog = MM_Help->addAction(QString(), this, [this] { MM_Help_ViewLogClick(); });
    MM_Help_ViewLog->setObjectName("MM_Help_ViewLog");
    // View Log is built hidden.
    MM_Help_ViewLog->setVisible(false);
}

void TMainForm::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setFixedHeight(kStatusBarHeight);
    bar->setSizeGripEnabled(false);
    // One width per panel; the loop reads widths[i] for every panel, so this array needs an entry
    // for each.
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
        // Stretch 1 lets the third panel take the rest of the bar, while the first two keep their
        // 100 px.
        bar->addWidget(m_panels[i], portState ? 1 : 0);
    }
}

void TMainForm::ApplyLanguage() {
    MM_File->setTitle(Lang("Label_MM_File"));
    MM_Setting->setTitle(Lang("Label_MM_Setting"));
    MM_Help->setTitle(Lang("Label_MM_Help"));
    MM_File_New->setText(Lang("Label_MM_File_New"));
    MM_File_Open->setText(Lang("Label_MM_File_Open"));
    MM_File_Save->setText(Lang("Label_MM_File_Save"));
    MM_File_SaveAs->setText(Lang("Label_MM_File_SaveAs"));
    MM_File_Exit->setText(Lang("Label_MM_File_Exit"));
    MM_Setting_Com->setText(Lang("Label_MM_Setting_Com"));
    MM_Setting_Language->setTitle(Lang("Label_MM_Setting_Language"));
    MM_Help_Content->setText(Lang("Label_MM_Help_Content"));
    MM_Help_ViewLog->setText(Lang("Label_MM_Help_ViewLog"));
    // A language stays in the menu only when it has a caption in the current texts and a language
    // file can be found for its code.
    for (LanguageEntry& entry : m_languages) {
        const QString caption = Lang(entry.captionKey);
        entry.action->setText(caption);
        entry.action->setVisible(!caption.isEmpty() &&
                                 !FindLanguageFile(QString::fromLatin1(entry.code)).isEmpty());
    }
}

// Codes compare without regard to case, so "deu" finds the DEU entry; an unknown code gives
// nullptr.
QAction* TMainForm::LanguageAction(const QString& code) const {
    for (const LanguageEntry& entry : m_languages)
        if (code.compare(QLatin1String(entry.code), Qt::CaseInsensitive) == 0)
            return entry.action;
    return nullptr;
}

// The check follows the code in force, not the one clicked. An unknown code falls back to ENU,
// which is in m_languages, so action is not null here.
void TMainForm::MarkCurrentLanguage() {
    QAction* action = LanguageAction(CurrentLanguageTexts().CurrentCode());
    if (!action)
        action = LanguageAction(QStringLiteral("ENU"));
    action->setChecked(true);
}

void TMainForm::ApplyQtTexts() {
    m_qtTexts.Apply(CurrentLanguageTexts().CurrentCode());
}

// An explicit code page in the settings wins; otherwise the page for the current language is used.
// If the configured page is rejected, the language's page is set instead, e.g. a bad setting under
// DEU ends with BusCodePageForLanguage("DEU").
void TMainForm::ApplyBusCodePage() {
    const QByteArray page = m_settings.CodePage().isEmpty()
                                ? BusCodePageForLanguage(CurrentLanguageTexts().CurrentCode())
                                : m_settings.CodePage();
    if (!SetBusCodePage(page))
        SetBusCodePage(BusCodePageForLanguage(CurrentLanguageTexts().CurrentCode()));
}

void TMainForm::SetTitle(const QString& title) {
    setWindowTitle(title);
}

bool TMainForm::StartSimulation(QString* error) {
    // Port number and baud come from the settings with no device path. The simulated device's path
    // becomes the override, so later ApplyPortSettings calls keep using it.
    m_link.SetPort(m_settings.PortNum(), m_settings.BaudRate(), QString());
    if (!m_link.StartSimulation(error))
        return false;
    m_portOverride = m_link.DevicePath();
    return true;
}

// A port given on the command line, or set by StartSimulation, outranks the device path in the
// settings.
void TMainForm::ApplyPortSettings() {
    m_link.SetPort(m_settings.PortNum(), m_settings.BaudRate(),
                   m_portOverride.isEmpty() ? m_settings.Device() : m_portOverride);
}

void TMainForm::StartCommThread() {
    ApplyPortSettings();
    m_link.Start();
}

void TMainForm::StopCommThread() {
    m_link.Stop();
}

// Runs on every activation, not only the first; m_closed keeps it from starting the link again
// once the window has closed.
void TMainForm::Activated() {
    if (m_closed)
        return;
    StartCommThread();
    RS485MonTimer->start();
}

void TMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Activated();
}

// m_shown limits this to the first show; the zero-delay timer runs Activated after the show has
// been handled.
void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (m_splash)
        m_splash->hide();
    // Without a window manager the window may never be activated; the link
    // must come up all the same.
    QTimer::singleShot(0, this, [this] { Activated(); });
}

void TMainForm::RS485MonTimerTimer() {
    // The status follows the link also while an operation runs or a box is open: nothing here
    // starts an exchange (a new station is taken up by WM_NewDevice, which waits for the
    // operation to end), so there is nothing to hold off.
    ShowPortState();
    // Port closed: the panels are set to their down state once and the blink timers take over.
    // While the port blink runs, later ticks return early and leave the panels to it.
    if (!m_link.PortOpen()) {
        if (ComUnlinkTimer->isActive())
            return;
        Panel(0)->SetPicture(kPicPortClosed);
        Panel(0)->SetText(Lang("APP_Com"));
        Panel(1)->SetPicture(kPicDeviceUnlinked);
        Panel(1)->SetText(Lang("APP_Device"));
        FDefDeviceWorkFrame->SetLinkState(false);
        ComUnlinkTimer->start();
        DevUnlinkTimer->start();
        return;
    }
    // Port open: each write happens only when the value differs, so a 100 ms tick that finds
    // nothing changed does not touch the panels.
    if (ComUnlinkTimer->isActive())
        ComUnlinkTimer->stop();
    if (Panel(0)->Picture() != kPicPortOpen)
        Panel(0)->SetPicture(kPicPortOpen);
    if (Panel(0)->Text() != Lang("APP_Com"))
        Panel(0)->SetText(Lang("APP_Com"));
    // With a linked device, the device blink stops and the frame is told on every tick that the
    // link is up.
    if (DeviceLinked()) {
        if (DevUnlinkTimer->isActive())
            DevUnlinkTimer->stop();
        if (Panel(1)->Picture() != kPicDeviceLinked)
            Panel(1)->SetPicture(kPicDeviceLinked);
        if (Panel(1)->Text() != Lang("APP_Device"))
            Panel(1)->SetText(Lang("APP_Device"));
        FDefDeviceWorkFrame->SetLinkState(true);
        return;
    }
    // Port open but no device: the down state is set and the blink started only once, then left to
    // run.
    if (DevUnlinkTimer->isActive())
        return;
    Panel(1)->SetPicture(kPicDeviceUnlinked);
    Panel(1)->SetText(Lang("APP_Device"));
    DevUnlinkTimer->start();
    FDefDeviceWorkFrame->SetLinkState(false);
}

QString TMainForm::PortStateText() const {
    // Empty while the link thread is not running, which also clears the tool tip and the third
    // panel.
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

// Tool tip and text are written only on change, because the monitor calls this on every tick.
void TMainForm::ShowPortState() {
    const QString text = PortStateText();
    if (Panel(0)->toolTip() != text)
        Panel(0)->setToolTip(text);
    if (Panel(2)->Text() != text) {
        Panel(2)->SetText(text);
        Panel(2)->setToolTip(text);
    }
}

// A negative picture marks the hidden phase. Each call flips between hidden (picture -1, no text)
// and the given picture with its caption.
void TMainForm::Blink(StatusPanel* panel, int picture, const char* textKey) {
    // Blinks also while a box is open: the state shown is the state now.
    if (panel->Picture() < 0) {
        panel->SetPicture(picture);
        panel->SetText(Lang(textKey));
    } else {
        panel->SetPicture(-1);
        panel->SetText(QString());
    }
}

void TMainForm::ComUnlinkTimerTimer() {
    Blink(Panel(0), kPicPortClosed, "APP_Com");
}
void TMainForm::DevUnlinkTimerTimer() {
    Blink(Panel(1), kPicDeviceUnlinked, "APP_Device");
}

void TMainForm::WM_NewDevice(std::unique_ptr<TDeviceCmd_37_R> reply) {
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
                               [this] { WM_NewDevice(std::move(m_pendingNewDevice)); });
        return;
    }
    // The flag stays up while RunCommand may show a box, so a notification arriving meanwhile is
    // deferred instead of being asked about inside that box.
    m_handlingNewDevice = true;
    // The lambda runs before RunCommand returns, so capturing reply by reference is enough.
    RunCommand([&] {
        if (!BusLink::IsValidModel(reply->Modal())) {
            ShowErrorBox(Lang("APP_InvalidDeviceLink"));
            return;
        }
        FDefDeviceWorkFrame->CheckNewDevice();
    });
    m_handlingNewDevice = false;
}

void TMainForm::SavePrompt() {
    // The pages are queried first; DataChanged is read only after that.
    FDefDeviceWorkFrame->QueryPagesSave();
    if (!FDefDeviceWorkFrame->DataChanged())
        return;
    // Cancel is the way back for a New, Open or Exit chosen by mistake.
    switch (AskYesNoCancel(Lang("APP_ConfirmFileSave"))) {
        case YesNoCancel::Yes:
            FDefDeviceWorkFrame->Save();
            break;
        case YesNoCancel::No:
            break;
        case YesNoCancel::Cancel:
            SilentAbort();
    }
}

// The save question comes first, then a fresh device and an untitled caption.
void TMainForm::MM_File_NewClick() {
    RunCommand([this] {
        SavePrompt();
        FDefDeviceWorkFrame->NewDevice();
        SetTitle(ApplicationTitleText(QString()));
    });
}

void TMainForm::MM_File_OpenClick() {
    RunCommand([this] {
        SavePrompt();
        FDefDeviceWorkFrame->LoadFromFile();
    });
}

void TMainForm::MM_File_SaveClick() {
    RunCommand([this] { FDefDeviceWorkFrame->Save(); });
}

void TMainForm::MM_File_SaveAsClick() {
    RunCommand([this] { FDefDeviceWorkFrame->SaveAs(); });
}

void TMainForm::MM_Setting_ComClick() {
    RunCommand([this] {
        auto form = CreateForm<TCommSettingForm>(this, m_settings.PortNum(), m_settings.BaudRate(),
                                                 m_settings.Device(), ComPortDevicePath);
        if (ExecForm(*form) != QDialog::Accepted)
            return;
        // Only a new port number or device path counts as a change. Example: with a command-line
        // port, changing only the baud rate keeps the override, and the link reopens it at the new
        // rate.
        const bool changed =
            form->ComPort() != m_settings.PortNum() || form->DevicePath() != m_settings.Device();
        m_settings.SetPortNum(form->ComPort());
        m_settings.SetBaudRate(form->BaudRate());
        m_settings.SetDevice(form->DevicePath());
        // A port chosen here replaces the one given on the command line.
        if (changed)
            m_portOverride.clear();
        // A failed save is reported, but the new values stay in force for this session.
        QString error;
        if (!m_settings.SaveSettings(&error))
            ShowErrorBox(error);
        // A running link is restarted so it reopens with the new values; a stopped one picks them
        // up through ApplyPortSettings at its next StartCommThread.
        if (m_link.Running()) {
            StopCommThread();
            StartCommThread();
        }
    });
}

void TMainForm::SelectLanguage(const QString& code) {
    // code is used by reference inside the lambda, which RunCommand runs before returning.
    RunCommand([&] {
        ::SelectLanguage(CurrentLanguageTexts(), code);
        // Code page and Qt texts are switched before the captions. MarkCurrentLanguage then checks
        // the language actually in force, and that code is what gets saved.
        ApplyBusCodePage();
        ApplyQtTexts();
        ApplyLanguage();
        FDefDeviceWorkFrame->ApplyLanguage();
        MarkCurrentLanguage();
        m_settings.SetLanguage(CurrentLanguageTexts().CurrentCode());
        QString error;
        if (!m_settings.SaveSettings(&error))
            ShowErrorBox(error);
    });
}

void TMainForm::MM_Help_ContentClick() {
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

// The log view runs modally inside RunCommand.
void TMainForm::MM_Help_ViewLogClick() {
    RunCommand([this] {
        auto form = CreateForm<TViewLogForm>(this, m_link.TakeLogLines());
        ExecForm(*form);
    });
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A close after m_closed has been set is accepted at once, without asking again.
    if (m_closed) {
        event->accept();
        return;
    }
    // Not in the middle of an exchange: the operation must end first.
    if (BusyGuard::Active() || !RunCommand([this] { SavePrompt(); })) {
        event->ignore();
        return;
    }
    // Shutdown order: monitor timer, link thread, then the frame's Closing. m_closed is set last,
    // and it also makes later Activated and WM_NewDevice calls do nothing.
    RS485MonTimer->stop();
    StopCommThread();
    FDefDeviceWorkFrame->Closing();
    m_closed = true;
    event->accept();
}
