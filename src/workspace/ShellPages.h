#pragma once
// Placeholders for the Access Control, Debug and Trace pages, which live in
// their own libraries once built. They keep the page names and hide the
// Upload button like the real pages.

#include "WorkPageBase.h"

class ShellPage : public WorkPageBase {
    Q_OBJECT
public:
    ShellPage(PageContext& context, QWidget* parent, const char* pageName);
    bool ShowsUploadButton() const override { return false; }
};
