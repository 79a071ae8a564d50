#include "NameListPage.h"

#include "Device.h"
#include "PageContext.h"

NameListPage::NameListPage(PageContext& context, QWidget* parent) : WorkPageBase(context, parent)
{
    setObjectName("Page_NameList");
}

void NameListPage::ApplyLanguage() {}

void NameListPage::ShowNameList() {}

void NameListPage::StoreNameList() {}

QString NameListPage::CurrentPanelStr() const { return Context().Device().FNameListModel; }
