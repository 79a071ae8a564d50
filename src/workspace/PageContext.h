#pragma once
// What a workspace page may reach of the workspace around it. The frame
// (TDefDeviceWorkFrame) implements it and hands it to every page; a page never
// talks to the main window or the communication thread directly.
//
// The pattern of a page handler that talks to the door station:
//
//     void SomePage::Btn_DoItClick()
//     {
//         RunCommand([&] {                     // Abort.h: the one wrapper for slots
//             if (!Context().DeviceLinked())
//                 return;
//             PageOperation op(Context());     // busy guard, hourglass, progress/tip reset
//             RunBusOp([&] { SomeOp(Context().Runner(), Context().Device()); });
//             ShowInfoBox(Lang("APP_DownloadSucc"));
//         });
//     }

#include "Abort.h"
#include "BusyGuard.h"
#include "CommandRunner.h"
#include "OpFailure.h"
#include "OpProgress.h"

#include <QString>

class QWidget;
class TDevice_KV450;
class TRS485CommThread;

class PageContext {
public:
    virtual ~PageContext() = default;

    // The one device record of the workspace.
    virtual TDevice_KV450& Device() = 0;
    // A door station of the right model is linked (the main window's DeviceLinked).
    virtual bool DeviceLinked() const = 0;
    // The running communication thread, or nullptr (Tracing, DetectDev...).
    virtual TRS485CommThread* CommThread() const = 0;
    // The blocking exchange of one packed request (ExecuteCommand).
    virtual CommandRunner Runner() const = 0;

    // Marks the workspace as holding unsaved edits.
    virtual void SetDataChanged() = 0;
    virtual bool DataChanged() const = 0;

    // The bottom bar: progress bar and tip label. StepProgress: a negative n
    // advances by one, otherwise sets the position; shows the bar, repaints,
    // discards pending input.
    virtual void SetProgressMax(int maximum) = 0;
    virtual void StepProgress(int n) = 0;
    virtual void SetTipText(const QString& text) = 0;
    // Hides the progress bar and clears the tip label.
    virtual void FinishProgress() = 0;
    // The same bottom bar as an OpProgress for the ops functions; Stored()
    // refreshes the pages that show the stored part.
    virtual OpProgress& Progress() = 0;

    // The display text of a model / hardware / software version string
    // ("CusLabel.ini" mapping; unchanged when not mapped).
    virtual QString GetCusLabel(const QString& reported) const = 0;

    // Panel string for which the button positions were last assigned
    // (FSavePanelStr of the frame).
    virtual QString SavePanelStr() const = 0;
    virtual void SetSavePanelStr(const QString& panelStr) = 0;

    // Owner window of file dialogs.
    virtual QWidget* DialogOwner() const = 0;
};

// Scope of one page operation: input and scan timers held off, hourglass
// cursor, and on every way out the progress bar hidden and the tip cleared.
class PageOperation {
public:
    explicit PageOperation(PageContext& context) : m_context(context) {}
    ~PageOperation() { m_context.FinishProgress(); }
    PageOperation(const PageOperation&) = delete;
    PageOperation& operator=(const PageOperation&) = delete;

private:
    PageContext& m_context;
    BusyGuard m_busy;
    WaitCursor m_cursor;
};

// Runs an ops function; its failure becomes the operation's error box and the
// silent abort.
template <class F>
void RunBusOp(F&& body) {
    try {
        body();
    } catch (const OpFailure& failure) {
        ShowErrorAndAbort(failure.Text());
    }
}
