#pragma once
// What the name list grid asks of the panel set-up beside it: the panels chosen (where button n
// sits) and the control buttons. PanelSetupBox answers; NameListEditor asks.

#include "device/ButtonLayout.h"

#include <optional>

class ButtonChoices {
public:
    // The main and extension panel types chosen; a box without selection counts as no panel.
    virtual PanelConfig SelectedPanels() const = 0;
    // "Control Button" is ticked: buttons for cancel and manage are chosen below it.
    virtual bool ControlButtonsOn() const = 0;
    // The selectors' button numbers: empty when nothing is selected, -1 for "None".
    virtual std::optional<int> CancelButton() const = 0;
    virtual std::optional<int> ManageButton() const = 0;

protected:
    ~ButtonChoices() = default;
};
