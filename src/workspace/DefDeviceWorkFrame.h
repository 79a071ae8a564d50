#pragma once
// The device workspace: owns the device record, the pager with the six pages
// and the bottom bar (Upload button, tip label, progress bar). The pages are
// classes of their own and reach the workspace through PageContext.

#include "BaseForms.h"
#include "LinkAccess.h"
#include "PageContext.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

class InfoPage;
class NameListPage;
class ParamPage;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TDevice_KV450;
class WorkPageBase;

class TDefDeviceWorkFrame : public TBaseFrame, public PageContext {
    Q_OBJECT
public:
    enum PageIndex {
        kPageInfo = 0,
        kPageParam,
        kPageNameList,
        kPageAccess,
        kPageDebug,
        kPageTrace,
        kPageCount
    };

    TDefDeviceWorkFrame(QWidget* owner, LinkAccess& link);
    ~TDefDeviceWorkFrame() override;

    void ApplyLanguage() override;

    // File commands. Save and SaveAs abort silently (OperationAborted) when
    // the Save As dialog is cancelled, so the caller's command ends too.
    void NewDevice();
    void LoadFromFile();
    void Save();
    void SaveAs();
    // Copies what the pages show into the record: parameters, the two tags,
    // then the name list.
    void StoreToDevice();

    // A door station of the right model has just been detected.
    void CheckNewDevice();
    void ClearDevInfo();
    void ShowDeviceInfo();
    // Parameters and tags from the record.
    void ShowParams();
    void ShowLinkState(bool linked);

    void Btn_UploadClick();

    // The card file page's own save question (may abort the command).
    void QuerySaveAccessFile();
    // The main window is closing: the pages stop their timers.
    void Closing();

    // The display text of a reported model or version string.
    QString GetCusLabel(const QString& reported) const override;
    // Reads "CusLabel.ini" lines name=value (first "=" separates, names
    // without regard to case). A missing file means no mapping.
    void LoadCusLabels(const QString& fileName);

    bool FDataChanged = false;

    // PageContext
    TDevice_KV450& Device() override { return *FDevice; }
    bool DeviceLinked() const override { return m_link.DeviceLinked(); }
    TRS485CommThread* CommThread() const override { return m_link.CommThread(); }
    CommandRunner Runner() const override { return m_link.Runner(); }
    void SetDataChanged() override { FDataChanged = true; }
    bool DataChanged() const override { return FDataChanged; }
    void SetProgressMax(int maximum) override;
    void StepProgress(int n) override;
    void SetTipText(const QString& text) override;
    void FinishProgress() override;
    OpProgress& Progress() override;
    QString SavePanelStr() const override { return FSavePanelStr; }
    void SetSavePanelStr(const QString& panelStr) override { FSavePanelStr = panelStr; }
    QWidget* DialogOwner() const override;

    QTabWidget* WorkPage = nullptr;
    InfoPage* Page_Info = nullptr;
    ParamPage* Page_Param = nullptr;
    NameListPage* Page_NameList = nullptr;
    WorkPageBase* Page_Access = nullptr;
    WorkPageBase* Page_Debug = nullptr;
    WorkPageBase* Page_Trace = nullptr;
    QPushButton* Btn_Upload = nullptr;
    QLabel* Label_UploadTip = nullptr;
    QProgressBar* ProgressBar = nullptr;

    // Installs the real page of a slot (Access Control, Debug, Trace) in place
    // of its placeholder; the frame owns it from then on.
    void SetPage(PageIndex index, WorkPageBase* page);
    WorkPageBase* Page(int index) const;

signals:
    // The application title changed (a file was opened or saved, or New).
    void TitleChanged(const QString& title);

private:
    class BarProgress;

    void PageChanged(int index);
    void SetTitleFile(const QString& fileName);
    [[noreturn]] void FileFailed(const std::exception& error);

    LinkAccess& m_link;
    std::unique_ptr<TDevice_KV450> FDevice;
    std::unique_ptr<BarProgress> m_progress;
    QString FSavePanelStr;
    std::optional<QHash<QString, QString>> FCusLabelList;
    int m_currentPage = kPageInfo;
    bool m_switching = false;
};
