/*
 * Keeps the workspace context by reference, so it must outlive the page.
 */
#include "ui/WorkPageBase.h"

#include "ui/PageContext.h"

WorkPageBase::WorkPageBase(PageContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {}
