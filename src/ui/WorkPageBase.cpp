#include "WorkPageBase.h"

#include "PageContext.h"

WorkPageBase::WorkPageBase(PageContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {}
