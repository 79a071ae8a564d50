#include "DeviceInfoOps.h"

#include "CardCmds.h"
#include "Device.h"
#include "InfoCmds.h"
#include "OpExchange.h"

using ops_detail::AskOrFail;

namespace {
constexpr int kReadTimeOutMs = 2000;
}

std::unique_ptr<TDeviceCmd_31_R> QueryDeviceProperty(const CommandRunner& run) {
    TDeviceCmd_31_S request;
    return AskOrFail<TDeviceCmd_31_R>(run, request, kReadTimeOutMs, "APP_UploadFail");
}

std::unique_ptr<TDeviceCmd_C0_R> QueryAccessInfo(const CommandRunner& run) {
    TDeviceCmd_C0_S request;
    return AskOrFail<TDeviceCmd_C0_R>(run, request, kReadTimeOutMs, "APP_CommunicationFailure");
}

void StoreDeviceInfo(const TDeviceCmd_31_R& reply, TDevice_KV450& device) {
    device.SetHDVersion(reply.HDVersion());
    device.SetSoftVersion(reply.SoftVersion());
    device.SetSerial(reply.Serial());
    device.SetWorkVoltage(reply.WorkVoltage());
    device.SetStandbyVoltage(reply.StandbyVoltage());
    device.SetModel(reply.Modal());
}

void StoreDeviceProperty(const TDeviceCmd_31_R& reply, TDevice_KV450& device) {
    device.SetMonTime(reply.MonTime());
    device.SetCamSwitchTime(reply.CameraSwitchTime());
    device.SetWaitTime(reply.WaitTime());
    device.SetTalkTime(reply.TalkTime());
    device.SetUnLockTime(reply.UnlockTime());
    device.SetMonSpeak(reply.MonSpeak());
    device.SetMonUnLock(reply.MonUnLock());
    device.SetUnLockRelay(reply.UnlockRelay());
    device.SetRingNum(reply.RingNum());
    StoreDeviceInfo(reply, device);
}

void StoreAccessInfo(const TDeviceCmd_C0_R& reply, TDevice_KV450& device) {
    device.SetHaveAccess(reply.HavAccess());
    device.SetCardCount(reply.CardCount());
    device.SetMCard_Add(reply.MCard_Add());
    device.SetMCard_Del(reply.MCard_Del());
}

void ReadDeviceInfo(const CommandRunner& run, TDevice_KV450& device) {
    StoreDeviceInfo(*QueryDeviceProperty(run), device);
}

void UploadDevProperty(const CommandRunner& run, TDevice_KV450& device) {
    StoreDeviceProperty(*QueryDeviceProperty(run), device);
    device.SetDataChanged(true);
}

void ReadAccessInfo(const CommandRunner& run, TDevice_KV450& device) {
    StoreAccessInfo(*QueryAccessInfo(run), device);
}

void ReadDevicePropertyAndAccess(const CommandRunner& run, TDevice_KV450& device) {
    StoreDeviceProperty(*QueryDeviceProperty(run), device);
    ReadAccessInfo(run, device);
}
