/*
 * Keeps the nine station parameters in one static table. Each entry gives the file attribute name,
 * the editor name, language keys, an inclusive range, a default and the StationParams member it
 * stands for. Lookup by name, defaults, range checks and display text all walk this one table, and
 * DeviceFile reads and writes parameters by name through FindParam.
 */
#include "device/ParamTable.h"

#include "device/DeviceRecord.h"
#include "lang/LanguageTexts.h"

namespace {

using P = StationParams;

// The timings are seconds as the station counts them (the language key of the symbol).
constexpr const char* kSeconds = "Label_UnitSeconds";

// The function-local static is built once, on first use. Its order (WaitTime and TalkTime before
// UnLockTime) is the order in which ParamTable, DefaultParams and ParamsOutOfRange visit the
// parameters; the order within the file comes from DeviceFile's own name lists.
const std::vector<ParamSpec>& Table() {
    static const std::vector<ParamSpec> table = {
        {.name = "MonTime",
         .editorName = "Edit_MonTime",
         .captionKey = "Label_PMonitorTiming",
         .descriptionKey = "Label_FMonitorTiming",
         .minimum = 6,
         .maximum = 600,
         .defaultValue = 30,
         .unitKey = kSeconds,
         .itemKeys = {},
         .field = &P::monTime},
        {.name = "CamSwitchTime",
         .editorName = "Edit_CameraSwitchTime",
         .captionKey = "Label_PCameraSwitchTiming",
         .descriptionKey = "Label_FCameraSwitchTiming",
         .minimum = 6,
         .maximum = 600,
         .defaultValue = 40,
         .unitKey = kSeconds,
         .itemKeys = {},
         .field = &P::cameraSwitchTime},
        {.name = "WaitTime",
         .editorName = "Edit_WaitTime",
         .captionKey = "Label_PWaitTiming",
         .descriptionKey = "Label_FWaitTiming",
         .minimum = 10,
         .maximum = 600,
         .defaultValue = 30,
         .unitKey = kSeconds,
         .itemKeys = {},
         .field = &P::waitTime},
        {.name = "TalkTime",
         .editorName = "Edit_TalkTime",
         .captionKey = "Label_PTalkTiming",
         .descriptionKey = "Label_FTalkTiming",
         .minimum = 10,
         .maximum = 600,
         .defaultValue = 90,
         .unitKey = kSeconds,
         .itemKeys = {},
         .field = &P::talkTime},
        {.name = "UnLockTime",
         .editorName = "Edit_UnlockTime",
         .captionKey = "Label_PUnLockTiming",
         .descriptionKey = "Label_FUnLockTiming",
         .minimum = 1,
         .maximum = 99,
         .defaultValue = 5,
         .unitKey = kSeconds,
         .itemKeys = {},
         .field = &P::unlockTime},
        {.name = "MonSpeak",
         .editorName = "CB_MonSpeak",
         .captionKey = "Label_PMonSpeak",
         .descriptionKey = "Label_FMonSpeak",
         .minimum = 0,
         .maximum = 1,
         .defaultValue = 1,
         .unitKey = nullptr,
         .itemKeys = {"Label_Disabled", "Label_Enabled"},
         .field = &P::monSpeak},
        {.name = "MonUnLock",
         .editorName = "CB_MonUnlock",
         .captionKey = "Label_PMonUnlock",
         .descriptionKey = "Label_FMonUnlock",
         .minimum = 0,
         .maximum = 3,
         .defaultValue = 1,
         .unitKey = nullptr,
         .itemKeys = {"Label_Disable", "Label_Enable", "Label_EnableAndClose",
                      "Label_EnableAndCloseIn5s"},
         .field = &P::monUnlock},
        {.name = "UnLockRelay",
         .editorName = "CB_UnlockRelay",
         .captionKey = "Label_PUnLockRelay",
         .descriptionKey = "Label_FUnLockRelay",
         .minimum = 0,
         .maximum = 1,
         .defaultValue = 0,
         .unitKey = nullptr,
         .itemKeys = {"Label_NormallyOpen", "Label_NormallyClose"},
         .field = &P::unlockRelay},
        {.name = "RingNum",
         .editorName = "CB_RingNum",
         .captionKey = "Label_PRingNumbers",
         .descriptionKey = "Label_FRingNumbers",
         .minimum = 1,
         .maximum = 4,
         .defaultValue = 1,
         .unitKey = nullptr,
         .itemKeys = {"Label_RingOnce", "Label_RingTwice", "Label_RingThrice", "Label_CycleRing"},
         .field = &P::ringNum},
    };
    return table;
}

}  // namespace

// Items are indexed from minimum. For RingNum (minimum 1), value 3 gives index 2,
// "Label_RingThrice", while 0 or 5 gives nullptr. For MonUnLock (minimum 0), value 3 gives
// "Label_EnableAndCloseIn5s".
const char* ParamSpec::ItemKey(int value) const {
    const int item = value - minimum;
    return item >= 0 && item < int(itemKeys.size()) ? itemKeys[std::size_t(item)] : nullptr;
}

std::span<const ParamSpec> ParamTable() {
    return Table();
}

// A linear, case-sensitive comparison against each table name; it returns the first match, or
// nullptr when nothing matches.
const ParamSpec* FindParam(QAnyStringView name) {
    for (const ParamSpec& param : ParamTable()) {
        if (name == QLatin1String(param.name))
            return &param;
    }
    return nullptr;
}

int ParamValue(const DeviceRecord& device, const ParamSpec& param) {
    return param.ValueIn(device.Params());
}

void SetParamValue(DeviceRecord& device, const ParamSpec& param, int value) {
    param.SetIn(device.Params(), value);
}

// Every parameter in the table is set to its default, for example MonTime 30 and RingNum 1.
StationParams DefaultParams() {
    StationParams params;
    for (const ParamSpec& param : ParamTable())
        param.SetIn(params, param.defaultValue);
    return params;
}

// Collects, in table order, each parameter whose value fails InRange; the result is empty when
// every value passes.
std::vector<const ParamSpec*> ParamsOutOfRange(const StationParams& params) {
    std::vector<const ParamSpec*> outside;
    for (const ParamSpec& param : ParamTable()) {
        if (!param.InRange(param.ValueIn(params)))
            outside.push_back(&param);
    }
    return outside;
}

std::vector<const ParamSpec*> ParamsOutOfRange(const DeviceRecord& device) {
    return ParamsOutOfRange(device.Params());
}

// A choice value with no item key, such as RingNum 7, falls back to the bare number. Other
// parameters get their unit appended, for example MonTime 30 gives "30 " followed by the
// translated seconds label.
QString ParamValueText(const ParamSpec& param, int value) {
    if (param.IsChoice()) {
        const char* key = param.ItemKey(value);
        return key ? Lang(key) : QString::number(value);
    }
    QString text = QString::number(value);
    if (param.unitKey)
        text += QLatin1Char(' ') + Lang(param.unitKey);
    return text;
}
