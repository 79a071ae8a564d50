#pragma once
// The History dialog (non-modal): left the stations the archive knows, right the selected
// station's timeline; two entries of one kind compared ("Differences", a table of part, key,
// first and second), a device-file snapshot opened in the workspace, a snapshot exported as
// .ddx or .acd; the "Voltages" tab charts one user code's working and standby voltage over
// the station's diagnoses. An archive that cannot be opened is said with the archive's
// message and what to do, and nothing else is offered.
//
// The dialog knows the archive and the ui kit, never the workspace: opening a snapshot goes
// through HistoryActions, which the main window fills.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "archive/Archive.h"
#include "history/HistoryTables.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class VoltageHistoryChart;

struct HistoryActions {
    // Loads a device file's bytes into the workspace, asking about unsaved edits first; may
    // abandon the command (OperationAborted) or fail (Failure).
    std::function<void(const QByteArray& bytes, const QString& name)> openInWorkspace;
    // Restore to Station: loads the bytes as openInWorkspace does, then compares the workspace
    // with the door station (the differences dialog: the user chooses what is written).
    std::function<void(const QByteArray& bytes, const QString& name)> restoreToStation;
};

class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    HistoryDialog(QWidget* owner, ArchiveLocation location, HistoryActions actions);
    ~HistoryDialog() override;

    void ApplyLanguage();
    // Opens the archive again and lists what it holds now (the selected station kept).
    void Reload();
    bool ArchiveOpen() const;

    // Handlers, callable directly by tests.
    void onStationChanged();
    void onEntriesChanged();
    void onDifferencesClicked();
    void onOpenInWorkspaceClicked();
    void onRestoreClicked();
    void onExportClicked();
    void onUserCodeChanged();

    QLabel* m_problemLabel = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTableWidget* m_stationGrid = nullptr;
    QTableWidget* m_timelineGrid = nullptr;
    QPushButton* m_differencesButton = nullptr;
    QPushButton* m_openButton = nullptr;
    QPushButton* m_restoreButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QComboBox* m_userCodeCombo = nullptr;
    VoltageHistoryChart* m_chart = nullptr;
    // The comparison of the last Differences, in its own window.
    QDialog* m_differencesDialog = nullptr;
    QTableWidget* m_differencesGrid = nullptr;

private:
    QWidget* BuildStationsTab();
    QWidget* BuildVoltagesTab();
    void BuildDifferencesDialog();
    void ShowStations();
    // The station list as wide as its columns need.
    void FitStationColumns();
    void ShowTimeline();
    void ShowVoltages();
    void ShowButtonsState();
    QString SelectedSerial() const;
    // The selected timeline rows, oldest first.
    std::vector<int> SelectedEvents() const;
    // The archived entry of timeline row `row`; Failure when it is gone.
    ArchivedEntry EntryOfRow(int row) const;

    ArchiveLocation m_location;
    HistoryActions m_actions;
    std::unique_ptr<Archive> m_archive;
    std::vector<HistoryStation> m_stations;
    std::vector<HistoryEvent> m_events;
};

// The operation and result of an entry in the current language ("upload" -> "Upload").
QString HistoryOperationText(const QString& operationWord);
QString HistoryResultText(const QString& resultWord);
