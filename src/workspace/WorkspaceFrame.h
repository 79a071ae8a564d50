#pragma once
// The device workspace: owns the device record, the pager with the pages of
// WorkspacePages.h and the bottom bar (Upload button, tip label, progress bar and the
// Cancel button of a long operation). The pages are classes of their own and reach the
// workspace through PageContext.

#include "ui/BaseForms.h"
#include "ui/PageContext.h"
#include "ui/WorkPageBase.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

class BusLink;
class ReachableWhileBusy;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class DeviceRecord;

class WorkspaceFrame : public BaseFrame, public PageContext {
    Q_OBJECT
public:
    WorkspaceFrame(QWidget* owner, BusLink& link);
    ~WorkspaceFrame() override;

    void ApplyLanguage() override;

    // File commands. Save and SaveAs abort silently (OperationAborted) when
    // the Save As dialog is cancelled, so the caller's command ends too; a
    // file that cannot be read or written ends it with its Failure.
    void NewDevice();
    void LoadFromFile();
    void Save();
    void SaveAs();
    // A device file's bytes (a snapshot of the history) as the record, as LoadFromFile (the
    // caller asks about unsaved edits first); it has no file yet and counts as changed. A
    // snapshot the reader refuses ends the command with its Failure.
    void LoadSnapshot(const QByteArray& bytes, const QString& name);
    // Copies what the pages hold into the record (each page its part).
    void StoreToDevice() override;
    // Every page shows `parts` of the record again.
    void ShowRecord(RecordParts parts);

    // A door station of the right model has just been detected.
    void CheckNewDevice();
    // The main window's link state; the pages hear of each change.
    void SetLinkState(bool linked);
    // The link state the pages were last told (false before the first).
    bool LinkShown() const { return m_linkState == 1; }

    void onUploadClicked();
    // Compare with Station (StationCompare.h), also from the File menu.
    void onCompareWithStationClicked();
    // The Cancel button beside the progress bar: the running operation stops after its
    // current exchange.
    void onCancelOperationClicked();

    // The pages' own save questions before New, Open and closing (may abort
    // the command).
    void QueryPagesSave();
    // Before something replaces the record (New, Open, an upload, closing): when it holds
    // unsaved edits, asks whether to save them. Yes saves (a cancelled Save As abandons the
    // command), No goes on without saving, Cancel abandons the command (silently).
    void AskToSaveChanges();
    // The main window is closing: the pages stop their timers.
    void Closing();

    // Edit > Undo: whether a page can take back its last sort or import, and taking it back
    // (the workspace is then changed).
    bool CanUndo() const;
    void Undo();

    // The display text of a reported model or version string.
    QString GetCusLabel(const QString& reported) const override;
    // Reads "CusLabel.ini" lines name=value (first "=" separates, names
    // without regard to case). A missing file means no mapping.
    void LoadCusLabels(const QString& fileName);

    // PageContext
    DeviceRecord& Device() override { return *m_device; }
    bool DeviceLinked() const override;
    BusLink& Link() const override { return m_link; }
    CommandRunner Runner() const override;
    void SetDataChanged() override { m_dataChanged = true; }
    void ClearDataChanged() { m_dataChanged = false; }
    bool DataChanged() const override { return m_dataChanged; }
    void SetProgressMax(int maximum) override;
    void StepProgress(int n) override;
    void SetTipText(const QString& text) override;
    void FinishProgress() override;
    OpProgress& Progress() override;
    void OfferCancel(bool offered) override;
    QString SavePanelStr() const override { return m_savePanelStr; }
    void SetSavePanelStr(const QString& panelStr) override { m_savePanelStr = panelStr; }
    QWidget* DialogOwner() const override;
    OperationRecorder& Recorder() override;
    StationIdentity LinkedStation() const override { return m_linkedStation; }

    // The history the station commands are recorded in (the main window's; null: none). Not
    // owned; it outlives the frame or is replaced before it goes.
    void SetRecorder(OperationRecorder* recorder) { m_recorder = recorder; }

    // Puts `page` in the pager at `index` (PageIndexOf) in place of the page there, with
    // that row's object name and caption; the frame owns it from then on.
    void SetPage(int index, WorkPageBase* page);
    WorkPageBase* Page(int index) const;
    QTabWidget* Pager() const { return m_pager; }

signals:
    // The application title changed (a file was opened or saved, New, another language).
    void TitleChanged(const QString& title);
    // What CanUndo answers may have changed.
    void UndoChanged();
    // The pages were told that a station is linked now, or no longer.
    void LinkStateChanged(bool linked);

private:
    class BarProgress;

    // Runs `hook` on every page, in pager order.
    template <class Hook>
    void ForEachPage(Hook&& hook) const {
        for (int i = 0; i < PageCount(); ++i)
            hook(*Page(i));
    }
    int PageCount() const;

    void PageChanged(int index);
    // The page's UndoChanged reaches the frame's.
    void ListenToPage(WorkPageBase* page);
    // The panel string of the panels the NameList page shows for the record.
    QString ShownPanelStr() const;
    void SetTitleFile(const QString& fileName);
    // After a load: the texts mended, the pages shown, what the station cannot take said.
    void ShowLoadedRecord(const QString& fileName, bool changed);

    QTabWidget* m_pager = nullptr;
    QPushButton* m_uploadButton = nullptr;
    QLabel* m_uploadTipLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_cancelButton = nullptr;

    BusLink& m_link;
    bool m_dataChanged = false;
    int m_linkState = -1;  // unknown until the main window first tells
    std::unique_ptr<DeviceRecord> m_device;
    std::unique_ptr<BarProgress> m_progress;
    // While a cancellable operation runs: the Cancel button within reach of the user.
    std::unique_ptr<ReachableWhileBusy> m_cancelReachable;
    bool m_cancelRequested = false;
    QString m_savePanelStr;
    OperationRecorder* m_recorder = nullptr;
    NullRecorder m_noRecorder;
    StationIdentity m_linkedStation;
    std::optional<QHash<QString, QString>> m_cusLabels;
    int m_currentPage = 0;
    bool m_switching = false;
};
