#pragma once

#include <QList>
#include <optional>

class DeviceRecord;

// The check run before the button map or the name list is written to the door station.
// Throws OpFailure with APP_NoneButton when the panels have no button at all, and with
// APP_BtnPosDuplicate when a button number is used twice.
//
// buttonTotal: the button count of the three panel types; rowButtons: the button number of each
// of the 32 rows in table order (-1 for none, skipped); controlButtons: whether "Control Button"
// is ticked; cancelButton, manageButton: the selectors' values when an item is selected (the
// "None" item is -1 and takes part in the duplicate test).
void CheckButtonPositions(int buttonTotal, const QList<int>& rowButtons, bool controlButtons,
                          std::optional<int> cancelButton, std::optional<int> manageButton);

// The same check for a record as the name-list page would show it: the panel types from the
// panel string (an unknown type counts as none), the rows from the name list (user codes 1 to 32,
// a later entry for the same user code replacing an earlier one), "Control Button" ticked when
// either control button position is set, and each selector selected when its position names a
// button of the configuration.
void CheckButtonPositions(const DeviceRecord& device);
