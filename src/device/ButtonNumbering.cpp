/*
 * Converts between call-button numbers and position codes, and locates buttons for drawing, using
 * two fixed panel tables. Each public entry resolves the three type texts through FindPanelType
 * into a Config of table references; an unknown text becomes the "---" row, which has no buttons,
 * columns or modules. IndexToPos walks the panels in order and turns a 0-based offset into a slot
 * with OffsetToPos. ButtonPosToIndex undoes this with PosToOffset and accepts a position only if
 * it maps back to itself.
 */
#include "device/ButtonNumbering.h"

#include <iterator>

namespace {

// Rows are code, buttons, columns, modules; "---" must stay the last row of each table because
// FindPanelType falls back to the final row.
constexpr PanelType kMainTypes[] = {
    {"D08", 8, 2, 1}, {"D06", 6, 2, 1}, {"D04", 4, 2, 1},
    {"S04", 4, 1, 1}, {"S03", 3, 1, 1}, {"---", 0, 0, 0},
};

constexpr PanelType kExtensionTypes[] = {
    {"D24", 24, 2, 3}, {"D16", 16, 2, 2}, {"D08", 8, 2, 1}, {"S12", 12, 1, 3},
    {"S08", 8, 1, 2},  {"S04", 4, 1, 1},  {"---", 0, 0, 0},
};

struct Config {
    const PanelType& main;
    const PanelType& ext1;
    const PanelType& ext2;

    Config(const QString& m, const QString& e1, const QString& e2)
        : main(FindPanelType(PanelRole::Main, m)),
          ext1(FindPanelType(PanelRole::Extension, e1)),
          ext2(FindPanelType(PanelRole::Extension, e2)) {}

    int total() const { return main.buttons + ext1.buttons + ext2.buttons; }
};

// Position within a panel (relative to its first module) of the d-th button (0-based).
int OffsetToPos(const PanelType& panel, int d) {
    // Double column: eight buttons per module, even offsets on the left slots 0..3 and odd ones on
    // the right slots 4..7, so d = 3 gives 5 and d = 9 gives 12. Single column: four per module in
    // slots 4..7, so d = 5 gives 13.
    if (panel.columns == 2) {
        const int q = d / 8, r = d % 8;
        return (r % 2 == 0 ? r / 2 : (r - 1) / 2 + 4) + 8 * q;
    }
    const int q = d / 4, r = d % 4;
    return r + 4 + 8 * q;
}

// The inverse: 0-based button within the panel of a position relative to its first module.
int PosToOffset(const PanelType& panel, int p) {
    // For a single column, slots 0..3 give offsets that belong to no button or to an earlier
    // module's button (p = 1 gives -3, p = 9 gives 1).
    const int q = p / 8, r = p % 8;
    if (panel.columns == 2)
        return (r < 4 ? 2 * r : 2 * (r - 4) + 1) + 8 * q;
    return 4 * q + r - 4;
}

// With an S04 main and an S12 extension 1, p = 13 falls in extension 1 at offset 1, so the number
// is 1 + 4 + 1 = 6.
int UncheckedPosToIndex(const Config& c, int p) {
    const int mm = c.main.modules, em = c.ext1.modules;
    if (p < 8 * mm)
        return PosToOffset(c.main, p) + 1;
    if (p < 8 * (mm + em))
        return PosToOffset(c.ext1, p - 8 * mm) + c.main.buttons + 1;
    return PosToOffset(c.ext2, p - 8 * (mm + em)) + c.main.buttons + c.ext1.buttons + 1;
}

int IndexToPos(const Config& c, int n) {
    const int a = c.main.buttons, b = c.ext1.buttons, cc = c.ext2.buttons;
    // Button numbers start at 1; with neither a main panel nor extension 1 nothing is numbered.
    if (n < 1 || a + b == 0)
        return -1;
    if (n <= a)
        return OffsetToPos(c.main, n - 1);
    if (n <= a + b)
        return OffsetToPos(c.ext1, n - a - 1) + (a > 0 ? 8 : 0);
    if (n <= a + b + cc)
        return OffsetToPos(c.ext2, n - a - b - 1) + 8 * (c.main.modules + c.ext1.modules);
    return -1;
}

}  // namespace

const PanelType* PanelTypes(PanelRole role, int* count) {
    if (role == PanelRole::Main) {
        if (count)
            *count = int(std::size(kMainTypes));
        return kMainTypes;
    }
    if (count)
        *count = int(std::size(kExtensionTypes));
    return kExtensionTypes;
}

QStringList PanelTypeCodes(PanelRole role) {
    int count = 0;
    const PanelType* types = PanelTypes(role, &count);
    QStringList codes;
    for (int i = 0; i < count; ++i)
        codes << QString::fromLatin1(types[i].code);
    return codes;
}

const PanelType& FindPanelType(PanelRole role, const QString& code) {
    int count = 0;
    const PanelType* types = PanelTypes(role, &count);
    for (int i = 0; i < count; ++i) {
        if (code == QLatin1String(types[i].code))
            return types[i];
    }
    return types[count - 1];  // "---"
}

int PanelButtonCount(PanelRole role, const QString& code) {
    return FindPanelType(role, code).buttons;
}

int ButtonIndexToPos(const QString& mainType, const QString& ext1Type, int btnIndex,
                     const QString& ext2Type) {
    return IndexToPos(Config(mainType, ext1Type, ext2Type), btnIndex);
}

int ButtonPosToIndex(const QString& mainType, const QString& ext1Type, int btnPos,
                     const QString& ext2Type) {
    const Config c(mainType, ext1Type, ext2Type);
    if (btnPos < 0 || c.main.buttons + c.ext1.buttons == 0)
        return -1;
    // Slots that hold no button (a single column's left slots, rows a short panel lacks,
    // modules past the last panel) would otherwise give numbers of other buttons or none.
    const int n = UncheckedPosToIndex(c, btnPos);
    // The round trip rejects empty slots and position codes that alias another button's number.
    if (n < 1 || n > c.total() || IndexToPos(c, n) != btnPos)
        return -1;
    return n;
}

QString GetPanelString(const QString& mainType, const QString& ext1Type, const QString& ext2Type) {
    // The main panel always counts, even when it is "---".
    const int panels =
        1 + (ext1Type != QLatin1String("---") ? 1 : 0) + (ext2Type != QLatin1String("---") ? 1 : 0);
    return QString::number(panels) + mainType + ext1Type + ext2Type;
}

ButtonPlace LocateButton(const QString& mainType, const QString& ext1Type, int btnIndex,
                         const QString& ext2Type) {
    const Config c(mainType, ext1Type, ext2Type);
    ButtonPlace place;
    // Only valid numbers get a place. d then drops each panel's button count until it fits; in a
    // double panel d = 3 is column 1, row 1.
    if (IndexToPos(c, btnIndex) < 0)
        return place;
    const PanelType* panels[] = {&c.main, &c.ext1, &c.ext2};
    int d = btnIndex - 1;
    for (int i = 0; i < 3; ++i) {
        if (d < panels[i]->buttons) {
            place.panel = i;
            place.singleColumn = panels[i]->columns == 1;
            place.column = place.singleColumn ? 0 : d % 2;
            place.row = place.singleColumn ? d : d / 2;
            return place;
        }
        d -= panels[i]->buttons;
    }
    return ButtonPlace{};
}
