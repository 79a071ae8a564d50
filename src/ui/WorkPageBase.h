#pragma once
// Base of the pages of the workspace pager. Each page is its own class and
// keeps the handler names of its controls; it reaches the workspace through
// its PageContext. The frame tells every page what happened through the hooks
// below (it never calls a page by name), and the pages show what concerns
// them.

#include <QWidget>

class PageContext;

// The parts of the device record a change touched, as the pages show them (the comparison's
// parts are RecordPart of RecordCompare.h).
enum PageRecordPart : unsigned {
    kRecordInfo = 1u << 0,         // identification, voltages, access summary
    kRecordParams = 1u << 1,       // timing and behaviour parameters
    kRecordProjectName = 1u << 2,  // the two installer tags
    kRecordDeviceName = 1u << 3,
    kRecordNameList = 1u << 4,  // panels, call-button map, name list
    kRecordTags = kRecordProjectName | kRecordDeviceName,
    kRecordAll = kRecordInfo | kRecordParams | kRecordTags | kRecordNameList,
};
using RecordParts = unsigned;

class WorkPageBase : public QWidget {
    Q_OBJECT
public:
    WorkPageBase(PageContext& context, QWidget* parent);
    // Sets every visible text of the page from the language texts. The frame
    // calls it after creating the page and after each language change.
    virtual void ApplyLanguage() {}
    // The record changed (New, Open, a part read from the door station): show
    // the parts this page shows.
    virtual void RecordChanged(RecordParts /*parts*/) {}
    // Before the record is saved or printed: copy what the page holds into it.
    virtual void StoreToRecord() {}
    // Before a file is asked for to save into: settle an edit in progress that the page would
    // refuse to store (ask the user; may abort, silently, to go back to it).
    virtual void SettleEdits() {}
    // A door station of the right model was linked, or the link went. Also told while an
    // operation runs or a box is open (BusyGuard::Active()): show the state, but start no
    // exchange from here then.
    virtual void LinkChanged(bool /*linked*/) {}
    // Asked before the pager leaves this page; false keeps it in front (a
    // trace that fails to stop).
    virtual bool CanLeave() { return true; }
    // The pager has just brought this page to the front.
    virtual void Entered() {}
    // Whether the frame's Upload button shows while this page is in front.
    virtual bool ShowsUploadButton() const { return true; }
    // Before New, Open and closing: may ask about the page's own unsaved data
    // and abort (silently) to abandon the command.
    virtual void QuerySave() {}
    // The main window is closing: stop the page's timers.
    virtual void Closing() {}
    // Edit > Undo: whether the page can take back its last change of that kind (a sort, an
    // import), and taking it back. A page says UndoChanged whenever the answer may change.
    virtual bool CanUndo() const { return false; }
    virtual void Undo() {}

signals:
    void UndoChanged();

protected:
    PageContext& Context() const { return m_context; }

private:
    PageContext& m_context;
};
