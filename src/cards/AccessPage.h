#pragma once
// The Access Control page of the workspace: the Device Operation and File Operation sub-pages
// in the pager m_subPager. Leaving the file sub-page with unsaved cards asks first; so does
// the main window before New, Open and closing (QuerySave).

#include "ui/WorkPageBase.h"

class AccessDevicePage;
class AccessFilePage;
class QTabWidget;

class AccessPage : public WorkPageBase {
    Q_OBJECT
public:
    enum SubPage { kSubPageDevice = 0, kSubPageFile = 1 };

    AccessPage(PageContext& context, QWidget* parent);

    void ApplyLanguage() override;
    void RecordChanged(RecordParts parts) override;
    void LinkChanged(bool linked) override;
    void Entered() override;
    bool ShowsUploadButton() const override { return false; }
    void QuerySave() override;
    void Closing() override;

    AccessDevicePage& DevicePage() const { return *m_deviceSubPage; }
    AccessFilePage& FilePage() const { return *m_fileSubPage; }

private:
    void onAccessPagerChanged(int index);

    QTabWidget* m_subPager = nullptr;
    AccessDevicePage* m_deviceSubPage = nullptr;
    AccessFilePage* m_fileSubPage = nullptr;
    int m_subPage = kSubPageDevice;
    bool m_switching = false;
};
