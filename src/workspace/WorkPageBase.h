#pragma once
// Base of the pages of the workspace pager. Each page is its own class and
// keeps the handler names of its controls; it reaches the workspace through
// its PageContext.

#include <QWidget>

class PageContext;

class WorkPageBase : public QWidget {
    Q_OBJECT
public:
    WorkPageBase(PageContext& context, QWidget* parent);
    // Sets every visible text of the page from the language texts. The frame
    // calls it after creating the page and after each language change.
    virtual void ApplyLanguage() {}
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

protected:
    PageContext& Context() const { return m_context; }

private:
    PageContext& m_context;
};
