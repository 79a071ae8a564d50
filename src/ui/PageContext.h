#pragma once
// What a workspace page may reach of the workspace around it. The frame
// (WorkspaceFrame) implements it and hands it to every page; a page never
// talks to the main window or the communication thread directly.
//
// A button that talks to the door station goes through RunStationCommand
// (StationCommand.h: the link check, one page operation, the failure box, the
// success box, Cancel for long operations).

#include "ops/CommandRunner.h"
#include "ops/OpProgress.h"
#include "ops/OperationRecorder.h"
#include "ui/Abort.h"
#include "ui/BusyGuard.h"

#include <QString>

class QWidget;
class DeviceRecord;
class BusLink;

class PageContext {
public:
    virtual ~PageContext() = default;

    // The one device record of the workspace.
    virtual DeviceRecord& Device() = 0;
    // A door station of the right model is linked (the main window's DeviceLinked).
    virtual bool DeviceLinked() const = 0;
    // The bus link (trace and station-polling switches, the trace buffer).
    virtual BusLink& Link() const = 0;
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
    // The Cancel button beside the progress bar while a long operation runs:
    // offered (an earlier click forgotten) or taken away. Progress() reports a
    // click through OpProgress::CancelRequested. A context without one offers
    // nothing.
    virtual void OfferCancel(bool offered) { (void)offered; }

    // The display text of a model / hardware / software version string
    // ("CusLabel.ini" mapping; unchanged when not mapped).
    virtual QString GetCusLabel(const QString& reported) const = 0;

    // Panel string for which the button positions were last assigned
    // (m_savePanelStr of the frame).
    virtual QString SavePanelStr() const = 0;
    virtual void SetSavePanelStr(const QString& panelStr) = 0;

    // Owner window of file dialogs.
    virtual QWidget* DialogOwner() const = 0;

    // The history every station operation is recorded in (RunStationCommand records; a page
    // never does). A context without a history records nothing.
    virtual OperationRecorder& Recorder() {
        static NullRecorder none;
        return none;
    }
    // The station linked now as far as its detection told (serial number, model, names);
    // empty when none is known. An entry that does not name its station gets this one.
    virtual StationIdentity LinkedStation() const { return {}; }

    // Copies what every page holds into the record (before printing). A context without
    // pages has nothing to copy.
    virtual void StoreToDevice() {}
};
