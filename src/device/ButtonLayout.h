#pragma once
// The call-button layout of the name list page without any widget: the panel configuration,
// and the automatic assignment of buttons to flats.

#include "device/ButtonNumbering.h"
#include "station/UserCode.h"

#include <QString>

#include <array>
#include <optional>

inline const QString kNoPanel = QStringLiteral("---");

// The three selected panel types.
struct PanelConfig {
    QString main = kNoPanel;
    QString ext1 = kNoPanel;
    QString ext2 = kNoPanel;

    int MainCount() const { return PanelButtonCount(PanelRole::Main, main); }
    int Ext1Count() const { return PanelButtonCount(PanelRole::Extension, ext1); }
    int Ext2Count() const { return PanelButtonCount(PanelRole::Extension, ext2); }
    int Total() const { return MainCount() + Ext1Count() + Ext2Count(); }
    QString PanelString() const { return GetPanelString(main, ext1, ext2); }
    int IndexToPos(int number) const { return ButtonIndexToPos(main, ext1, number, ext2); }
    int PosToIndex(int position) const { return ButtonPosToIndex(main, ext1, position, ext2); }
    bool operator==(const PanelConfig&) const = default;
};

// The panel string ("2S04S12---": the panel count, then the three type texts) read three ways,
// all from the one split below. The leading digit is never checked.

// The three type texts as they stand: characters 2 to 4, 5 to 7 and 8 to 10, shorter or empty
// for a short string. A text that is no type of its role counts as "---" in the counts and the
// numbering, and a second extension counts even without a first (the upload numbers the
// buttons it reads this way).
PanelConfig SplitPanelString(const QString& panelString);

// The configuration a stored panel string names, as the name-list page shows it. A string that
// names no known configuration (wrong length, a type text that is no item of its box, a second
// extension without a first, the initial "0000000000") gives "---" for all three panels.
PanelConfig PanelConfigFromString(const QString& panelString);

// Each type on its own: a type text that is no item of its box gives "---" for that panel
// alone, and a second extension without a first gives "---"; the length is not checked (the
// button check of a device file reads the string this way).
PanelConfig PanelConfigPerType(const QString& panelString);

// One flat's call button: number and position code, -1 for none.
struct ButtonAssignment {
    int btnIndex = -1;
    int btnPos = -1;
    bool operator==(const ButtonAssignment&) const = default;
};

// Result of the automatic assignment ("Button Auto Position").
struct AutoAssignment {
    bool tooManyButtons = false;                      // more than 32 buttons: nothing is assigned
    int start = 1;                                    // the user code start after correction
    std::array<ButtonAssignment, kUserCodes> rows{};  // index: user code - 1
    // Button numbers for the cancel and manage selectors when "Control Button" is ticked; empty
    // when the configuration has no such button.
    std::optional<int> cancelButton;
    std::optional<int> manageButton;
};

// Consecutive buttons in user-code order from user code `start`, after buttons 1 and 2 when
// the control buttons are used. A start beyond the last usable user code is moved back so that
// every button gets a flat.
AutoAssignment AutoAssignButtons(const PanelConfig& config, int start, bool controlButtons);

// The row a stored entry shows: its button when the stored position is a button of the
// configuration (the stored position wins over the stored number), otherwise no button.
ButtonAssignment StoredButton(const PanelConfig& config, int btnIndex, int btnPos);
