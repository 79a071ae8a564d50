/*
 * Hosts the Device Operation and File Operation sub-pages as two tabs and forwards language, link,
 * record and save events to them. The file sub-page is told when it is shown, on entry or on a tab
 * switch. Leaving it for the device tab first runs its save question, and cancelling puts the file
 * tab back.
 */
#include "cards/AccessPage.h"

#include "cards/AccessDevicePage.h"
#include "cards/AccessFilePage.h"
#include "lang/LanguageTexts.h"
#include "ui/Abort.h"

#include <QTabWidget>
#include <QVBoxLayout>

AccessPage::AccessPage(PageContext& context, QWidget* parent) : WorkPageBase(context, parent) {
    m_subPager = new QTabWidget(this);
    m_subPager->setObjectName("AccessPager");
    m_deviceSubPage = new AccessDevicePage(context, m_subPager);
    m_fileSubPage = new AccessFilePage(context, m_subPager);
    // Tabs start with empty captions, and ApplyLanguage fills them.
    m_subPager->addTab(m_deviceSubPage, QString());
    m_subPager->addTab(m_fileSubPage, QString());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_subPager);
    connect(m_subPager, &QTabWidget::currentChanged, this,
            [this](int index) { onAccessPagerChanged(index); });
}

void AccessPage::ApplyLanguage() {
    m_subPager->setTabText(kSubPageDevice, Lang("Label_AccessPager_Device"));
    m_subPager->setTabText(kSubPageFile, Lang("Label_AccessPager_File"));
    m_deviceSubPage->ApplyLanguage();
    m_fileSubPage->ApplyLanguage();
}

void AccessPage::RecordChanged(RecordParts parts) {
    if (parts & kRecordNameList)
        m_fileSubPage->RefreshUserCodes();
}

void AccessPage::LinkChanged(bool linked) {
    m_deviceSubPage->LinkChanged(linked);
    m_fileSubPage->LinkChanged(linked);
}

void AccessPage::Entered() {
    m_fileSubPage->RefreshUserCodes();
    if (m_subPager->currentIndex() == kSubPageFile)
        m_fileSubPage->Shown();
}

void AccessPage::QuerySave() {
    m_fileSubPage->QuerySaveAccessFile();
}

void AccessPage::Closing() {
    m_fileSubPage->Closing();
}

void AccessPage::onAccessPagerChanged(int index) {
    // Setting the index back below emits currentChanged again, and m_switching ignores that echo.
    // An index of -1 means no tab.
    if (m_switching || index < 0)
        return;
    // RunCommand returns false when the save question is cancelled or fails.
    if (m_subPage == kSubPageFile && index == kSubPageDevice &&
        !RunCommand([this] { m_fileSubPage->QuerySaveAccessFile(); })) {
        // Cancel keeps the File Operation sub-page.
        m_switching = true;
        m_subPager->setCurrentIndex(kSubPageFile);
        m_switching = false;
        return;
    }
    // m_subPage is updated only after a switch is accepted, so a reverted switch leaves it on the
    // file tab.
    m_subPage = index;
    if (index == kSubPageFile)
        m_fileSubPage->Shown();
}
