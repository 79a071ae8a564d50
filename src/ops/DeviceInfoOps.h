#pragma once

#include <memory>

#include "ops/CommandRunner.h"

class DeviceRecord;
class Reply31Info;
class ReplyC0AccessInfo;

// Reading what identifies the door station and its access-control summary.
// Every function throws OpFailure when an exchange fails or brings no reply of the expected class.

// 0x31 (reply wanted, 2000 ms). Failure: APP_UploadFail.
std::unique_ptr<Reply31Info> QueryDeviceProperty(const CommandRunner& run);

// 0xC0 (reply wanted, 2000 ms). Failure: APP_CommunicationFailure.
std::unique_ptr<ReplyC0AccessInfo> QueryAccessInfo(const CommandRunner& run);

// Copies versions, serial number, voltages and model of a 0x31 reply into the record.
void StoreDeviceInfo(const Reply31Info& reply, DeviceRecord& device);
// Copies all fifteen values of a 0x31 reply (the above plus the parameters) into the record.
void StoreDeviceProperty(const Reply31Info& reply, DeviceRecord& device);
// A supply voltage of the record as the pages show it: rounded to hundredths, halves away
// from zero.
double ShownVolts(double volts);
// Copies access support, card count and the two master cards into the record.
void StoreAccessInfo(const ReplyC0AccessInfo& reply, DeviceRecord& device);

// The new-device check's read: 0x31, storing identification and voltages only (not the
// parameters).
void ReadDeviceInfo(const CommandRunner& run, DeviceRecord& device);

// The upload's first step: 0x31, storing all fifteen values, and the record's changed flag.
void UploadDevProperty(const CommandRunner& run, DeviceRecord& device);

// 0xC0, storing the access-control summary.
void ReadAccessInfo(const CommandRunner& run, DeviceRecord& device);

// Everything that identifies the station and its settings without the tags and the name list:
// 0x31 (all fifteen values) then 0xC0 (kv450ctl info).
void ReadDevicePropertyAndAccess(const CommandRunner& run, DeviceRecord& device);
