#include "ButtonCheck.h"

#include <QSet>

#include "ButtonNumbering.h"
#include "DeviceRecord.h"
#include "OpFailure.h"

void CheckButtonPositions(int buttonTotal, const QList<int>& rowButtons, bool controlButtons,
                          std::optional<int> cancelButton, std::optional<int> manageButton) {
    if (buttonTotal <= 0)
        throw OpFailure(QStringLiteral("APP_NoneButton"));
    QSet<int> seen;
    auto take = [&seen](int button) {
        if (seen.contains(button))
            throw OpFailure(QStringLiteral("APP_BtnPosDuplicate"));
        seen.insert(button);
    };
    for (int button : rowButtons) {
        if (button >= 0)
            take(button);
    }
    if (controlButtons) {
        if (cancelButton)
            take(*cancelButton);
        if (manageButton)
            take(*manageButton);
    }
}

void CheckButtonPositions(const DeviceRecord& device) {
    const QString panel = device.NameListModel();
    // The types as the panel boxes would select them: a text that is no item counts as "---",
    // and there is no second extension without a first.
    const QString mainType = QLatin1String(FindPanelType(PanelRole::Main, panel.mid(1, 3)).code);
    const QString ext1Type =
        QLatin1String(FindPanelType(PanelRole::Extension, panel.mid(4, 3)).code);
    const QString ext2Type =
        ext1Type == QLatin1String("---")
            ? QStringLiteral("---")
            : QLatin1String(FindPanelType(PanelRole::Extension, panel.mid(7, 3)).code);
    const int total = PanelButtonCount(PanelRole::Main, mainType) +
                      PanelButtonCount(PanelRole::Extension, ext1Type) +
                      PanelButtonCount(PanelRole::Extension, ext2Type);

    QList<int> rows(32, -1);
    for (const NameEntry* item : NameListItems(device)) {
        if (item->Address() >= 1 && item->Address() <= 32)
            rows[item->Address() - 1] = item->BtnIndex();
    }

    const bool control = device.CancelBtnPos() >= 0 || device.GMBtnPos() >= 0;
    auto selector = [&](int position) -> std::optional<int> {
        const int button = ButtonPosToIndex(mainType, ext1Type, position, ext2Type);
        if (button >= 1 && button <= total)
            return button;
        return std::nullopt;
    };
    CheckButtonPositions(total, rows, control, selector(device.CancelBtnPos()),
                         selector(device.GMBtnPos()));
}
