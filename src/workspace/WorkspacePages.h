#pragma once
// The pages of the workspace pager, one row each, in the order of their tabs. A row's place is
// the page's index in the pager; the row gives the page widget's object name, the language key
// of its tab and how the page is made. A new page is a new row (and its class).

#include "cards/AccessPage.h"
#include "diagnostics/DebugPage.h"
#include "diagnostics/TracePage.h"
#include "workspace/InfoPage.h"
#include "workspace/NameListPage.h"
#include "workspace/ParamPage.h"

#include <array>
#include <cstddef>
#include <string_view>

class PageContext;
class QWidget;

struct WorkspacePage {
    const char* objectName;  // of the page widget
    const char* captionKey;  // the language key of its tab's caption
    // Makes the page; it belongs to `parent`.
    WorkPageBase* (*create)(PageContext& context, QWidget* parent);
};

template <class Page>
WorkPageBase* CreateWorkPage(PageContext& context, QWidget* parent) {
    return new Page(context, parent);
}

inline constexpr auto kWorkspacePages = std::to_array<WorkspacePage>({
    {"Page_Info", "Label_PageInfo", &CreateWorkPage<InfoPage>},
    {"Page_Param", "Label_PageParam", &CreateWorkPage<ParamPage>},
    {"Page_NameList", "Label_PageNameList", &CreateWorkPage<NameListPage>},
    {"Page_Access", "Label_PageAccess", &CreateWorkPage<AccessPage>},
    {"Page_Debug", "Label_PageDebug", &CreateWorkPage<DebugPage>},
    {"Page_Trace", "Label_PageTrace", &CreateWorkPage<TracePage>},
});

// The index in the pager of the page with that object name. A name that no row has does not
// compile.
consteval int PageIndexOf(std::string_view objectName) {
    for (std::size_t i = 0; i < kWorkspacePages.size(); ++i) {
        if (objectName == kWorkspacePages[i].objectName)
            return static_cast<int>(i);
    }
    throw "no workspace page has this object name";
}
