/*
 * Checks button assignments before a write: the first overload refuses a configuration without
 * buttons and any button number used twice, and the record overload rebuilds the page's inputs
 * from a DeviceRecord and passes them to it.
 */
#include "ops/ButtonCheck.h"

#include <QSet>

#include "device/ButtonLayout.h"
#include "device/DeviceRecord.h"
#include "ops/OpFailure.h"
#include "station/UserCode.h"

void CheckButtonPositions(int buttonTotal, const QList<int>& rowButtons, bool controlButtons,
                          std::optional<int> cancelButton, std::optional<int> manageButton) {
    // Tested first, so a configuration without buttons reports APP_NoneButton even when numbers
    // also repeat.
    if (buttonTotal <= 0)
        throw OpFailure(QStringLiteral("APP_NoneButton"));
    QSet<int> seen;
    auto take = [&seen](int button) {
        if (seen.contains(button))
            throw OpFailure(QStringLiteral("APP_BtnPosDuplicate"));
        seen.insert(button);
    };
    // Negative rows are skipped; a row and a control button on one number count as a duplicate,
    // e.g. a row on button 5 and Cancel on 5.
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
    const PanelConfig panels = PanelConfigPerType(device.NameListModel());
    const int total = panels.Total();

    // One slot per user code, at index code minus 1, so a later entry for the same code overwrites
    // an earlier one.
    QList<int> rows(kUserCodes, -1);
    for (const NameEntry* item : NameListItems(device)) {
        if (IsUserCode(item->Address()))
            rows[item->Address() - 1] = item->BtnIndex();
    }

    // Control buttons count as ticked when either position is set, i.e. non-negative.
    const bool control = device.CancelBtnPos() >= 0 || device.GMBtnPos() >= 0;
    auto selector = [&](int position) -> std::optional<int> {
        const int button = panels.PosToIndex(position);
        // A position naming no button of the configuration gives nullopt and drops out of the
        // duplicate test.
        if (button >= 1 && button <= total)
            return button;
        return std::nullopt;
    };
    CheckButtonPositions(total, rows, control, selector(device.CancelBtnPos()),
                         selector(device.GMBtnPos()));
}
