#include "StationCommand.h"

#include "EnabledWithReason.h"
#include "LanguageTexts.h"

PageOperation::PageOperation(PageContext& context, Cancel cancel)
    : m_context(context), m_cancel(cancel) {
    if (m_cancel == Cancel::Offered)
        m_context.OfferCancel(true);
}

PageOperation::~PageOperation() {
    if (m_cancel == Cancel::Offered)
        m_context.OfferCancel(false);
    m_context.FinishProgress();
}

bool RunStationCommand(PageContext& context, const StationCommand& command) {
    return RunCommand([&] {
        if (command.needsLink && !context.DeviceLinked())
            ShowErrorAndAbort(Lang("APP_DeviceOnlineError"));
        if (command.prepare)
            command.prepare();
        if (command.operation) {
            const PageOperation operation(context, command.cancellable
                                                       ? PageOperation::Cancel::Offered
                                                       : PageOperation::Cancel::NotOffered);
            command.operation();
        }
        if (command.finish)
            command.finish();
        if (command.successKey)
            ShowInfoBox(Lang(command.successKey));
    });
}

void EnableForStation(QWidget* control, bool linked, const QString& otherReason) {
    const QString reason = linked ? otherReason : NoStationReason();
    SetEnabledWithReason(control, reason.isEmpty(), reason);
}
