/*
 * Reads the station's 0x31 property reply and its 0xC0 access summary, and copies them into a
 * DeviceRecord. Each Query function sends one request with a 2000 ms wait and hands back the typed
 * reply from AskOrFail. The Store functions copy a reply into the record, and the remaining
 * functions chain a query and a store. ReadDevicePropertyAndAccess sends 0x31 first, so when 0xC0
 * then fails, the property values are already in the record.
 */
#include "ops/DeviceInfoOps.h"

#include "device/DeviceRecord.h"
#include "link/CardCommands.h"
#include "link/InfoCommands.h"
#include "link/SupplyVoltage.h"
#include "ops/OpExchange.h"

using ops_detail::AskOrFail;

namespace {
constexpr int kReadTimeOutMs = 2000;
}

std::unique_ptr<Reply31Info> QueryDeviceProperty(const CommandRunner& run) {
    Request31ReadInfo request;
    return AskOrFail<Reply31Info>(run, request, kReadTimeOutMs, "APP_UploadFail");
}

std::unique_ptr<ReplyC0AccessInfo> QueryAccessInfo(const CommandRunner& run) {
    RequestC0ReadAccessInfo request;
    return AskOrFail<ReplyC0AccessInfo>(run, request, kReadTimeOutMs, "APP_CommunicationFailure");
}

double ShownVolts(double volts) {
    return RoundVoltsToHundredths(volts);
}

void StoreDeviceInfo(const Reply31Info& reply, DeviceRecord& device) {
    device.SetHDVersion(reply.HDVersion());
    device.SetSoftVersion(reply.SoftVersion());
    device.SetSerial(reply.Serial());
    device.SetWorkVoltage(reply.WorkVoltage());
    device.SetStandbyVoltage(reply.StandbyVoltage());
    device.SetModel(reply.Model());
}

void StoreDeviceProperty(const Reply31Info& reply, DeviceRecord& device) {
    device.SetParams(reply.Params());
    StoreDeviceInfo(reply, device);
}

void StoreAccessInfo(const ReplyC0AccessInfo& reply, DeviceRecord& device) {
    device.SetHaveAccess(reply.HasAccess());
    device.SetCardCount(reply.CardCount());
    device.SetMasterCardAdd(reply.MasterCardAdd());
    device.SetMasterCardDelete(reply.MasterCardDelete());
}

void ReadDeviceInfo(const CommandRunner& run, DeviceRecord& device) {
    // The dereference relies on AskOrFail throwing instead of handing back an empty pointer.
    StoreDeviceInfo(*QueryDeviceProperty(run), device);
}

void UploadDevProperty(const CommandRunner& run, DeviceRecord& device) {
    StoreDeviceProperty(*QueryDeviceProperty(run), device);
    // The changed flag is set only after the reply was stored; a failed query throws before it is
    // reached.
    device.SetDataChanged(true);
}

void ReadAccessInfo(const CommandRunner& run, DeviceRecord& device) {
    StoreAccessInfo(*QueryAccessInfo(run), device);
}

void ReadDevicePropertyAndAccess(const CommandRunner& run, DeviceRecord& device) {
    StoreDeviceProperty(*QueryDeviceProperty(run), device);
    ReadAccessInfo(run, device);
}
