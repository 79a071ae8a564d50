#include "ButtonLayout.h"

#include <algorithm>

PanelConfig PanelConfigFromString(const QString& panelString) {
    PanelConfig config;
    if (panelString.size() != 10) {
        return config;
    }
    const QString main = panelString.mid(1, 3);
    const QString ext1 = panelString.mid(4, 3);
    const QString ext2 = panelString.mid(7, 3);
    const bool known = PanelTypeCodes(PanelRole::Main).contains(main) &&
                       PanelTypeCodes(PanelRole::Extension).contains(ext1) &&
                       PanelTypeCodes(PanelRole::Extension).contains(ext2) &&
                       !(ext1 == kNoPanel && ext2 != kNoPanel);
    if (known) {
        config.main = main;
        config.ext1 = ext1;
        config.ext2 = ext2;
    }
    return config;
}

AutoAssignment AutoAssignButtons(const PanelConfig& config, int start, bool controlButtons) {
    AutoAssignment result;
    const int total = config.Total();
    result.start = std::clamp(start, 1, kFlatCount);
    if (total > kFlatCount) {
        result.tooManyButtons = true;
        return result;
    }
    if (result.start + total - 1 > kFlatCount) {
        result.start = kFlatCount + 1 - total;
    }
    const int reserved = controlButtons ? 2 : 0;
    const int s = result.start;
    for (int u = s; u <= s + total - reserved - 1; ++u) {
        const int number = reserved + (u - s) + 1;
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
    if (number < 1 || number > config.Total() || config.IndexToPos(number) != btnPos) {
        return {};
    }
    return {number, btnPos};
}
