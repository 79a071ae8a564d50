#include "ParamTable.h"

#include "DeviceRecord.h"

namespace {

using D = DeviceRecord;

const std::vector<ParamSpec>& Table() {
    static const std::vector<ParamSpec> table = {
        {"Edit_MonTime",
         "Label_PMonitorTiming",
         "Label_FMonitorTiming",
         6,
         600,
         30,
         {},
         &D::MonTime,
         &D::SetMonTime},
        {"Edit_CameraSwitchTime",
         "Label_PCameraSwitchTiming",
         "Label_FCameraSwitchTiming",
         6,
         600,
         40,
         {},
         &D::CamSwitchTime,
         &D::SetCamSwitchTime},
        {"Edit_WaitTime",
         "Label_PWaitTiming",
         "Label_FWaitTiming",
         10,
         600,
         30,
         {},
         &D::WaitTime,
         &D::SetWaitTime},
        {"Edit_TalkTime",
         "Label_PTalkTiming",
         "Label_FTalkTiming",
         10,
         600,
         90,
         {},
         &D::TalkTime,
         &D::SetTalkTime},
        {"Edit_UnlockTime",
         "Label_PUnLockTiming",
         "Label_FUnLockTiming",
         1,
         99,
         5,
         {},
         &D::UnLockTime,
         &D::SetUnLockTime},
        {"CB_MonSpeak",
         "Label_PMonSpeak",
         "Label_FMonSpeak",
         0,
         1,
         1,
         {"Label_Disabled", "Label_Enabled"},
         &D::MonSpeak,
         &D::SetMonSpeak},
        {"CB_MonUnlock",
         "Label_PMonUnlock",
         "Label_FMonUnlock",
         0,
         3,
         1,
         {"Label_Disable", "Label_Enable", "Label_EnableAndClose", "Label_EnableAndCloseIn5s"},
         &D::MonUnLock,
         &D::SetMonUnLock},
        {"CB_UnlockRelay",
         "Label_PUnLockRelay",
         "Label_FUnLockRelay",
         0,
         1,
         0,
         {"Label_NormallyOpen", "Label_NormallyClose"},
         &D::UnLockRelay,
         &D::SetUnLockRelay},
        {"CB_RingNum",
         "Label_PRingNumbers",
         "Label_FRingNumbers",
         1,
         4,
         1,
         {"Label_RingOnce", "Label_RingTwice", "Label_RingThrice", "Label_CycleRing"},
         &D::RingNum,
         &D::SetRingNum},
    };
    return table;
}

}  // namespace

std::span<const ParamSpec> ParamTable() {
    return Table();
}

int ParamValue(const DeviceRecord& device, const ParamSpec& param) {
    return (device.*param.get)();
}

void SetParamValue(DeviceRecord& device, const ParamSpec& param, int value) {
    (device.*param.set)(value);
}

void SetDefaultParams(DeviceRecord& device) {
    for (const ParamSpec& param : ParamTable())
        SetParamValue(device, param, param.defaultValue);
}

std::vector<const ParamSpec*> ParamsOutOfRange(const DeviceRecord& device) {
    std::vector<const ParamSpec*> outside;
    for (const ParamSpec& param : ParamTable()) {
        if (!param.InRange(ParamValue(device, param)))
            outside.push_back(&param);
    }
    return outside;
}
