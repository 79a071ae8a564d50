#pragma once

#include <QString>
#include <QStringList>

// Call-button numbering of the door station's panels.
//
// Button number: 1..N counted through the main panel, extension 1, extension 2; within a
// double-column panel row by row from the bottom, left before right; within a single-column
// panel from the bottom up. Button position: 8 * module + slot; slots 0..3 are the left
// column's rows 1..4, slots 4..7 the right column's (single-column panels use 4..7 only).
// -1 means "no button" for both.

struct PanelType {
    const char* code;  // "D08", ..., "---"
    int buttons;
    int columns;  // 0 for "---", 1 single, 2 double
    int modules;
};

enum class PanelRole { Main, Extension };

// The panel type table, in the order the panel boxes list them.
const PanelType* PanelTypes(PanelRole role, int* count);
QStringList PanelTypeCodes(PanelRole role);
// The type of that code for the role; a code that is not in the role's table counts as "---".
const PanelType& FindPanelType(PanelRole role, const QString& code);
int PanelButtonCount(PanelRole role, const QString& code);

int ButtonIndexToPos(const QString& mainType, const QString& ext1Type, int btnIndex,
                     const QString& ext2Type);
// The inverse of ButtonIndexToPos: -1 for a position that names no button of the configuration.
int ButtonPosToIndex(const QString& mainType, const QString& ext1Type, int btnPos,
                     const QString& ext2Type);

// "1" + one per extension that is not "---", then the three type texts: "2S04S12---".
QString GetPanelString(const QString& mainType, const QString& ext1Type, const QString& ext2Type);

// Where a button sits, for drawing it: panel 0 main, 1 extension 1, 2 extension 2; column 0 left
// (or the single column), 1 right; row 0 the bottom row of that panel. panel is -1 when the
// number names no button.
struct ButtonPlace {
    int panel = -1;
    int column = 0;
    int row = 0;
    bool singleColumn = false;
};
ButtonPlace LocateButton(const QString& mainType, const QString& ext1Type, int btnIndex,
                         const QString& ext2Type);
