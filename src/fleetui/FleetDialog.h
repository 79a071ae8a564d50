#pragma once
// FleetDialog: the window's view of the fleet, beside the workspace (not modal). The installer
// opens a sites file, runs Status, Backup, Check or Drift on every station of it at once and
// watches a row per station fill in; Cancel stops the run, and "Open in workspace" links the
// main window to the selected station. The run works on a thread of its own (FleetRun), so the
// window stays usable; closing the dialog cancels the run and waits for its end.

#include "fleet/FleetRunner.h"
#include "ui/BaseForms.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FleetRun;
class QLabel;
class QPushButton;
class QTableWidget;

// What the window gives the dialog.
struct FleetWindowSetup {
    // The archive read and recorded into, whether results are recorded, the link wait; the
    // dialog sets the operation's own parts (output folder).
    FleetOptions options;
    // Links the main window to a station's port (asks about unsaved changes first).
    std::function<void(const QString& port)> openInWorkspace;
    // Why nothing is recorded (an archive location that cannot be used), shown in the dialog.
    QString archiveProblem;
};

// The setup of the window: the archive as kv450ctl finds it (KV450_ARCHIVE, else the default
// archive), results recorded.
FleetWindowSetup WindowFleetSetup();

class FleetDialog : public BaseForm {
    Q_OBJECT
public:
    enum Column { kName, kPort, kState, kStep, kSummary, kColumnCount };

    FleetDialog(QWidget* owner, FleetWindowSetup setup);
    ~FleetDialog() override;
    void ApplyLanguage() override;

    bool Running() const { return m_run != nullptr; }
    const std::vector<Site>& Sites() const { return m_sites; }
    const QString& SitesFile() const { return m_sitesFile; }
    QTableWidget* Table() const { return m_table; }

    // Handlers, callable directly by tests.
    void onOpenSitesClicked();
    void onRunClicked(FleetOperation operation);
    void onCancelClicked();
    void onOpenInWorkspaceClicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // What a row shows, kept as data so a change of language shows it anew.
    struct RowState {
        enum class Phase { Idle, Waiting, Running, Ended };
        Phase phase = Phase::Idle;
        StationOutcome outcome = StationOutcome::Failed;
        QString step;
        int position = 0;
        int maximum = 0;
        QString summary;
    };

    QPushButton* AddButton(const char* objectName, const std::function<void()>& onClick);
    void ShowSites();
    void ShowRow(int index);
    void ShowButtonStates();
    void ShowSummary();
    void StopRun();
    void RunEnded(const std::vector<StationRow>& rows, const QString& error);
    std::optional<int> SelectedRow() const;

    FleetWindowSetup m_setup;
    QString m_sitesFile;
    std::vector<Site> m_sites;
    QStringList m_notes;
    std::vector<RowState> m_rows;
    std::optional<FleetSummary> m_summary;
    QString m_runError;
    QStringList m_warnings;
    int m_runNumber = 0;

    QPushButton* m_openSitesButton = nullptr;
    QLabel* m_sitesLabel = nullptr;
    QTableWidget* m_table = nullptr;
    QPushButton* m_statusButton = nullptr;
    QPushButton* m_backupButton = nullptr;
    QPushButton* m_checkButton = nullptr;
    QPushButton* m_driftButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_openInWorkspaceButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QLabel* m_summaryLabel = nullptr;

    std::unique_ptr<FleetRun> m_run;  // last: its thread posts to this dialog
};
