/*
 * Works out panel geometry from the type texts of the three panel boxes. The digits after a type's
 * first letter give its button count, and a leading "D" means two columns. A stored panel string
 * is split into three type texts, and a button number is walked through the main panel and then
 * the two extensions to find its place.
 */
#include "ButtonLayout.h"

#include <algorithm>

const QStringList& MainPanelTypes() {
    static const QStringList types{"D08", "D06", "D04", "S04", "S03", "---"};
    return types;
}

const QStringList& ExtensionPanelTypes() {
    static const QStringList types{"D24", "D16", "D08", "S12", "S08", "S04", "---"};
    return types;
}

PanelShape MainPanelShape(const QString& type) {
    // "---" and any text that is not an item of the main box give the all-zero shape, so the panel
    // adds no buttons.
    if (!MainPanelTypes().contains(type) || type == kNoPanel) {
        return {};
    }
    const int buttons = type.mid(1).toInt();
    // A main panel is always one module; for example "D06" gives 6 buttons in 2 columns.
    return {buttons, type.startsWith(u'D') ? 2 : 1, 1};
}

PanelShape ExtensionPanelShape(const QString& type) {
    if (!ExtensionPanelTypes().contains(type) || type == kNoPanel) {
        return {};
    }
    const int buttons = type.mid(1).toInt();
    const int columns = type.startsWith(u'D') ? 2 : 1;
    // The module count assumes four rows per module. For example "D24" gives 24/(4*2) = 3 and
    // "S12" gives 12/4 = 3.
    return {buttons, columns, buttons / (4 * columns)};
}

PanelTypes PanelTypesFromString(const QString& panelString) {
    PanelTypes types;
    // Character 0 is skipped and the three types follow in 3-character fields. For example
    // "1D08S12---" reads as D08, S12, ---.
    if (panelString.size() != 10) {
        return types;
    }
    const QString main = panelString.mid(1, 3);
    const QString ext1 = panelString.mid(4, 3);
    const QString ext2 = panelString.mid(7, 3);
    // All three panels are accepted only together. One bad field, or a second extension without a
    // first, leaves every panel at "---".
    const bool known = MainPanelTypes().contains(main) && ExtensionPanelTypes().contains(ext1) &&
                       ExtensionPanelTypes().contains(ext2) &&
                       !(ext1 == kNoPanel && ext2 != kNoPanel);
    if (known) {
        types.main = main;
        types.ext1 = ext1;
        types.ext2 = ext2;
    }
    return types;
}

// Buttons are numbered on from 1 across main, ext1 and ext2, and panels with 0 buttons are passed
// over. For example, with D08 then S12, button 5 gives d=4 and lands on panel 0, row 2, column 0.
// Button 10 is past the main panel's 1..8, so it gives d=1 on panel 1, row 1, column -1.
std::optional<ButtonPlace> LocateButton(const PanelTypes& types, int number) {
    const std::array<PanelShape, 3> shapes{MainPanelShape(types.main),
                                           ExtensionPanelShape(types.ext1),
                                           ExtensionPanelShape(types.ext2)};
    if (number < 1) {
        return std::nullopt;
    }
    int first = 1;
    for (int panel = 0; panel < 3; ++panel) {
        const PanelShape& shape = shapes[panel];
        if (number < first + shape.buttons) {
            const int d = number - first;
            if (shape.columns == 2) {
                return ButtonPlace{panel, d / 2, d % 2};
            }
            return ButtonPlace{panel, d, -1};
        }
        first += shape.buttons;
    }
    // Numbers above the total, including any number when no panel is set, find no place.
    return std::nullopt;
}
