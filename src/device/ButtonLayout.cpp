/*
 * Reads a ten-character panel string as a main panel code and two extension panel codes, and maps
 * call buttons to user codes. PanelConfigFromString accepts a string only when all three codes are
 * known and no second extension follows an empty first one. PanelConfigPerType instead keeps each
 * code that is known on its own. AutoAssignButtons numbers a panel's buttons into consecutive
 * user-code rows. StoredButton checks a stored index and position pair against the configuration.
 */
#include "device/ButtonLayout.h"

#include <algorithm>

PanelConfig SplitPanelString(const QString& panelString) {
    // Character 0 is skipped; the codes sit at 1–3, 4–6 and 7–9. A shorter string gives shorter or
    // empty pieces.
    return {panelString.mid(1, 3), panelString.mid(4, 3), panelString.mid(7, 3)};
}

PanelConfig PanelConfigFromString(const QString& panelString) {
    if (panelString.size() != 10) {
        return {};
    }
    const PanelConfig split = SplitPanelString(panelString);
    const bool known = PanelTypeCodes(PanelRole::Main).contains(split.main) &&
                       PanelTypeCodes(PanelRole::Extension).contains(split.ext1) &&
                       PanelTypeCodes(PanelRole::Extension).contains(split.ext2) &&
                       !(split.ext1 == kNoPanel && split.ext2 != kNoPanel);
    return known ? split : PanelConfig{};
}

PanelConfig PanelConfigPerType(const QString& panelString) {
    const PanelConfig split = SplitPanelString(panelString);
    const auto known = [](PanelRole role, const QString& text) {
        return QString::fromLatin1(FindPanelType(role, text).code);
    };
    PanelConfig config;
    config.main = known(PanelRole::Main, split.main);
    config.ext1 = known(PanelRole::Extension, split.ext1);
    // ext2 is read only when ext1 holds a panel; otherwise it keeps its default.
    if (config.ext1 != kNoPanel) {
        config.ext2 = known(PanelRole::Extension, split.ext2);
    }
    return config;
}

AutoAssignment AutoAssignButtons(const PanelConfig& config, int start, bool controlButtons) {
    AutoAssignment result;
    const int total = config.Total();
    result.start = std::clamp(start, kFirstUserCode, kLastUserCode);
    if (total > kUserCodes) {
        result.tooManyButtons = true;
        return result;
    }
    // Moved down so the last button lands on kUserCodes: start becomes kUserCodes + 1 - total.
    if (result.start + total - 1 > kUserCodes) {
        result.start = kUserCodes + 1 - total;
    }
    const int reserved = controlButtons ? 2 : 0;
    const int s = result.start;
    // With control buttons, the first two button numbers are reserved, so the rows start at number
    // 3 and there are two fewer of them. Example: total 5 from start s gives rows s to s+2 holding
    // buttons 3, 4 and 5.
    for (int u = s; u <= s + total - reserved - 1; ++u) {
        const int number = reserved + (u - s) + 1;
        // rows is indexed by user code minus one.
        result.rows[u - 1] = {number, config.IndexToPos(number)};
    }
    if (controlButtons) {
        if (total >= 1) {
            result.cancelButton = 1;
        }
        if (total >= 2) {
            result.manageButton = 2;
        }
    }
    return result;
}

ButtonAssignment StoredButton(const PanelConfig& config, int btnIndex, int btnPos) {
    if (btnIndex < 0 || btnPos < 0) {
        return {};
    }
    const int number = config.PosToIndex(btnPos);
    // Round-trip check: the position must map to a button number in range that maps back to the
    // same position.
    if (number < 1 || number > config.Total() || config.IndexToPos(number) != btnPos) {
        return {};
    }
    return {number, btnPos};
}
