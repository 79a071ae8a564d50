/*
 * Plain page shell: sets its object name, hides Upload.
 */
#include "ShellPages.h"

ShellPage::ShellPage(PageContext& context, QWidget* parent, const char* pageName)
    : WorkPageBase(context, parent) {
    setObjectName(QString::fromLatin1(pageName));
}
