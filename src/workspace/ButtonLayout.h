#pragma once
// The call-button layout of the name list page without any widget: the panel types of a
// configuration, where a button lies on the panels, and the automatic assignment of buttons
// to flats.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

inline constexpr int kFlatCount = 32;
inline const QString kNoPanel = QStringLiteral("---");

// Items of the three panel boxes, in their order.
const QStringList& MainPanelTypes();
const QStringList& ExtensionPanelTypes();

// Button count, column count (1 or 2, 0 for none) and button modules of a panel type.
struct PanelShape {
    int buttons = 0;
    int columns = 0;
    int modules = 0;
};
// Unknown type texts have no buttons.
PanelShape MainPanelShape(const QString& type);
PanelShape ExtensionPanelShape(const QString& type);

// The three selected panel types.
struct PanelTypes {
    QString main = kNoPanel;
    QString ext1 = kNoPanel;
    QString ext2 = kNoPanel;

    int MainCount() const { return MainPanelShape(main).buttons; }
    int Ext1Count() const { return ExtensionPanelShape(ext1).buttons; }
    int Ext2Count() const { return ExtensionPanelShape(ext2).buttons; }
    int Total() const { return MainCount() + Ext1Count() + Ext2Count(); }
    bool operator==(const PanelTypes&) const = default;
};

// The configuration a stored panel string names. A string that names no known configuration
// (wrong length, a type text that is no item of its box, a second extension without a first,
// the initial "0000000000") gives "---" for all three panels. The leading digit is not checked.
PanelTypes PanelTypesFromString(const QString& panelString);

// Where button `number` lies: panel 0 (main), 1 or 2 (extensions), row from the bottom of that
// panel, column 0 (left) or 1 (right) on a double-column panel, -1 on a single-column one.
struct ButtonPlace {
    int panel = -1;
    int row = -1;
    int column = -1;
};
// Empty when the configuration has no button of that number.
std::optional<ButtonPlace> LocateButton(const PanelTypes& types, int number);

// One flat's call button: number and position code, -1 for none.
struct ButtonAssignment {
    int btnIndex = -1;
    int btnPos = -1;
    bool operator==(const ButtonAssignment&) const = default;
};

// Result of the automatic assignment ("Button Auto Position").
struct AutoAssignment {
    bool tooManyButtons = false;  // more than 32 buttons: nothing is assigned
    int start = 1;                // the user code start after correction
    std::array<ButtonAssignment, kFlatCount> rows{};  // index: user code - 1
    // Button numbers for the cancel and manage selectors when "Control Button" is ticked.
    std::optional<int> cancelButton;
    std::optional<int> manageButton;
};

// Consecutive buttons in user-code order from user code `start`, after buttons 1 and 2 when
// the control buttons are used. A start beyond the last usable user code is moved back so that
// every button gets a flat.
AutoAssignment AutoAssignButtons(const PanelTypes& types, int start, bool controlButtons);
