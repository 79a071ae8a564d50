#pragma once
// MainWindow: the one top-level window. Hosts the workspace frame, owns the
// communication thread, shows the port and link state in the status bar,
// reacts to a newly linked door station and carries the menus.

#include "ops/BusLink.h"
#include "shell/QtTranslations.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <memory>
#include <vector>

class FleetDialog;
class QAction;
class QActionGroup;
class QMenu;
class QTimer;
class HistoryDialog;
class OperationRecorder;
class Settings;
class SplashWindow;
class StatusPanel;
class WorkspaceFrame;
class Reply37Model;
struct LanguageTableEntry;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The size the window opens at the first time (menu and status bar included): every page
    // shows its grid's columns in full, and with its frame it fits a 1366 by 768 screen with a
    // desktop panel.
    static constexpr int kOpeningWidth = 1200;
    static constexpr int kOpeningHeight = 680;
    // The smallest size the user can make it (every caption still fits; grids may scroll).
    static constexpr int kSmallestWidth = 761;
    static constexpr int kSmallestHeight = 630;
    static constexpr int kStatusBarHeight = 22;

    // Where the window opens on a screen whose free area is `available`: where it was last
    // (`remembered`) when that lies within the free area and is not smaller than the window may
    // be, otherwise at its opening size (no larger than the free area), centred.
    static QRect OpeningGeometry(const QRect& remembered, const QRect& available);

    // portOverride: a device path used for this run instead of the settings
    // (--port, --simulate).
    MainWindow(Settings& settings, const QString& portOverride = QString());
    ~MainWindow() override;

    void ApplyLanguage();

    // The bus link: the communication thread and, with --simulate, the station in software.
    BusLink& Link() { return m_link; }
    bool DeviceLinked() const { return m_link.DeviceLinked(); }
    // Starts a simulated door station inside the program and links to it from then on.
    bool StartSimulation(QString* error);

    void StartCommThread();
    void StopCommThread();
    WorkspaceFrame* DefDeviceWorkFrame() const { return m_workspace; }

    // Finished (SplashWindow::Finish) when the window is first shown.
    void SetSplash(SplashWindow* splash) { m_splash = splash; }

    // The window became active: start the thread and the link monitor.
    void Activated();

    // Handlers, callable directly by tests.
    void onLinkMonitorTimer();
    void onPortBlinkTimer();
    void onLinkBlinkTimer();
    void onNewDevice(std::unique_ptr<Reply37Model> reply);
    void onFileNew();
    void onFileOpen();
    void onFileSave();
    void onFileSaveAs();
    void onFileCompareWithStation();
    // File > Fleet: the Fleet dialog beside the window (made the first time).
    void onFileFleet();
    // Links the window to a door station's port for this run (asks to save unsaved changes
    // first): "Open in workspace" of the Fleet dialog.
    void OpenStationPort(const QString& port);
    FleetDialog* FleetWindow() const { return m_fleetDialog.get(); }
    void onEditUndo();
    void onSettingsCom();
    void onSettingsHistory();
    // File > History...: the History dialog (one, non-modal), reading the archive afresh.
    void onFileHistory();
    HistoryDialog* History() const;
    // The recorder of the window's operations as the settings have it (the history's, or one
    // that records nothing).
    OperationRecorder& Recorder() const { return *m_recorder; }
    void SelectLanguage(const QString& code);
    void onHelpContent();
    void onHelpViewLog();
    void onHelpAbout();
    // The save questions before New, Open and closing; aborts (silently) when
    // the command is to be abandoned.
    void SavePrompt();

    StatusPanel* Panel(int index) const { return m_panels.at(static_cast<std::size_t>(index)); }
    QAction* LanguageAction(const QString& code) const;
    QString PortOverride() const { return m_portOverride; }
    // Whether Qt's own texts (standard buttons, dialogs) are translated now.
    bool QtTextsTranslated() const { return m_qtTexts.Installed(); }

    QTimer* m_linkMonitorTimer = nullptr;
    QTimer* m_portBlinkTimer = nullptr;
    QTimer* m_linkBlinkTimer = nullptr;

    QMenu* m_fileMenu = nullptr;
    QMenu* m_editMenu = nullptr;
    QMenu* m_settingsMenu = nullptr;
    QMenu* m_languageMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QAction* m_fileNewAction = nullptr;
    QAction* m_fileOpenAction = nullptr;
    QAction* m_fileSaveAction = nullptr;
    QAction* m_fileSaveAsAction = nullptr;
    QAction* m_fileCompareAction = nullptr;
    QAction* m_fileHistoryAction = nullptr;
    QAction* m_fileFleetAction = nullptr;
    QAction* m_fileExitAction = nullptr;
    QAction* m_editUndoAction = nullptr;
    QAction* m_settingsComAction = nullptr;
    QAction* m_settingsHistoryAction = nullptr;
    QAction* m_helpContentAction = nullptr;
    QAction* m_helpViewLogAction = nullptr;
    QAction* m_helpAboutAction = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // An entry of the Language menu: a language of the language table and its action.
    struct LanguageEntry {
        const LanguageTableEntry* language;
        QAction* action;
    };

    void BuildMenus();
    void BuildStatusBar();
    void MarkCurrentLanguage();
    void ApplyPortSettings();
    void ApplyBusCodePage();
    void ApplyQtTexts();
    void SetTitle(const QString& title);
    // Edit > Undo offered when the workspace has something to take back, else disabled with
    // the reason as its tool tip.
    void ShowUndoState();
    // File > Compare with Station offered while a station is linked, else disabled with the
    // reason as its tool tip.
    void ShowStationActions();
    // The place and size of the last session when they fit the screen, else the opening size.
    void PlaceWindow();
    void RememberPlace();
    void Blink(StatusPanel* panel, int picture, const char* textKey);
    // The port tried and why it is not open, or the device open (panel 2 and the port tip).
    QString PortStateText() const;
    void ShowPortState();
    // The recorder the settings ask for, handed to the workspace; a recording failure is a
    // warning in the status bar.
    void ApplyHistorySettings();

    Settings& m_settings;
    QString m_portOverride;
    BusLink m_link;
    QtTranslations m_qtTexts;
    WorkspaceFrame* m_workspace = nullptr;
    std::array<StatusPanel*, 3> m_panels{};
    std::vector<LanguageEntry> m_languages;
    QActionGroup* m_languageGroup = nullptr;
    SplashWindow* m_splash = nullptr;
    std::unique_ptr<Reply37Model> m_pendingNewDevice;
    std::unique_ptr<OperationRecorder> m_recorder;
    QPointer<HistoryDialog> m_historyDialog;
    bool m_handlingNewDevice = false;
    bool m_shown = false;
    bool m_closed = false;
    // Before the link goes: closing it ends its run.
    std::unique_ptr<FleetDialog> m_fleetDialog;
};
