#pragma once
// The NameList page (Page_NameList). This is the shell the frame hosts until
// the real page arrives; the frame relies only on this interface:
//   NameListPage(PageContext&, QWidget* parent)   build the page (32 fixed rows)
//   ApplyLanguage()                               texts of the page
//   ShowNameList()                                record -> page (panels, table)
//   StoreNameList()                               page -> record (before saving)
//   CurrentPanelStr()                             panel string shown now

#include "WorkPageBase.h"

#include <QString>

class NameListPage : public WorkPageBase {
    Q_OBJECT
public:
    NameListPage(PageContext& context, QWidget* parent);

    void ApplyLanguage() override;
    void ShowNameList();
    void StoreNameList();
    QString CurrentPanelStr() const;
};
