#include "WorkPageBase.h"

#include "LanguageTexts.h"
#include "PageContext.h"

WorkPageBase::WorkPageBase(PageContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {}

bool RunStationCommand(PageContext& context, const char* successKey,
                       const std::function<void()>& operation,
                       const std::function<void()>& prepare) {
    return RunCommand([&] {
        if (!context.DeviceLinked())
            return;
        if (prepare)
            prepare();
        {
            PageOperation op(context);
            operation();
        }
        ShowInfoBox(Lang(successKey));
    });
}
