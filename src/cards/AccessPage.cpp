#include "AccessPage.h"

#include "Abort.h"
#include "AccessDevicePage.h"
#include "AccessFilePage.h"
#include "LanguageTexts.h"

#include <QTabWidget>
#include <QVBoxLayout>

AccessPage::AccessPage(PageContext& context, QWidget* parent) : WorkPageBase(context, parent) {
    setObjectName("Page_Access");
    AccessPager = new QTabWidget(this);
    AccessPager->setObjectName("AccessPager");
    AccessPager_Device = new AccessDevicePage(context, AccessPager);
    AccessPager_File = new AccessFilePage(context, AccessPager);
    AccessPager->addTab(AccessPager_Device, QString());
    AccessPager->addTab(AccessPager_File, QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(AccessPager);
    connect(AccessPager, &QTabWidget::currentChanged, this,
            [this](int index) { AccessPagerChange(index); });
}

void AccessPage::ApplyLanguage() {
    AccessPager->setTabText(kSubPageDevice, Lang("Label_AccessPager_Device"));
    AccessPager->setTabText(kSubPageFile, Lang("Label_AccessPager_File"));
    AccessPager_Device->ApplyLanguage();
    AccessPager_File->ApplyLanguage();
}

void AccessPage::RecordChanged(RecordParts parts) {
    if (parts & kRecordNameList)
        AccessPager_File->RefreshUserCodes();
}

void AccessPage::LinkChanged(bool linked) {
    AccessPager_Device->LinkChanged(linked);
    AccessPager_File->LinkChanged(linked);
}

void AccessPage::Entered() {
    AccessPager_File->RefreshUserCodes();
    if (AccessPager->currentIndex() == kSubPageFile)
        AccessPager_File->Shown();
}

void AccessPage::QuerySave() {
    AccessPager_File->QuerySaveAccessFile();
}

void AccessPage::Closing() {
    AccessPager_File->Closing();
}

void AccessPage::AccessPagerChange(int index) {
    if (m_switching || index < 0)
        return;
    if (m_subPage == kSubPageFile && index == kSubPageDevice &&
        !RunCommand([this] { AccessPager_File->QuerySaveAccessFile(); })) {
        // Cancel keeps the File Operation sub-page.
        m_switching = true;
        AccessPager->setCurrentIndex(kSubPageFile);
        m_switching = false;
        return;
    }
    m_subPage = index;
    if (index == kSubPageFile)
        AccessPager_File->Shown();
}
