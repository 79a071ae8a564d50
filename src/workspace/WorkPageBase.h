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

protected:
    PageContext& Context() const { return m_context; }

private:
    PageContext& m_context;
};
