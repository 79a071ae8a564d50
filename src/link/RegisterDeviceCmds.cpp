// The registration table: one line per class, requests before replies of the same code.

#include "CardCmds.h"
#include "DeviceCmd.h"
#include "InfoCmds.h"
#include "TraceCmds.h"

// Fills the TDeviceCmdManager with one class per letter and code; the _S and _R suffix of each
// class name matches the letter it is registered under.
void RegisterDeviceCmds(TDeviceCmdManager& m) {
    m.AddCmdClass<TDeviceCmd_30_S>('S', 0x30);
    m.AddCmdClass<TDeviceCmd_31_S>('S', 0x31);
    m.AddCmdClass<TDeviceCmd_31_R>('R', 0x31);
    m.AddCmdClass<TDeviceCmd_32_S>('S', 0x32);
    // 0x32, 0x33, 0x35 and 0x38 are registered for 'S' only; an 'R' frame with one of these codes
    // has no class here.
    m.AddCmdClass<TDeviceCmd_33_S>('S', 0x33);
    m.AddCmdClass<TDeviceCmd_34_S>('S', 0x34);
    m.AddCmdClass<TDeviceCmd_34_R>('R', 0x34);
    m.AddCmdClass<TDeviceCmd_35_S>('S', 0x35);
    m.AddCmdClass<TDeviceCmd_36_S>('S', 0x36);
    m.AddCmdClass<TDeviceCmd_36_R>('R', 0x36);
    m.AddCmdClass<TDeviceCmd_37_S>('S', 0x37);
    m.AddCmdClass<TDeviceCmd_37_R>('R', 0x37);
    m.AddCmdClass<TDeviceCmd_38_S>('S', 0x38);

    // 0x90 is registered only for 'S' and 0x91 only for 'R', so a request and its reply can sit
    // under different codes in this group.
    m.AddCmdClass<TDeviceCmd_90_S>('S', 0x90);
    m.AddCmdClass<TDeviceCmd_91_R>('R', 0x91);
    m.AddCmdClass<TDeviceCmd_92_S>('S', 0x92);
    m.AddCmdClass<TDeviceCmd_93_S>('S', 0x93);
    m.AddCmdClass<TDeviceCmd_94_S>('S', 0x94);
    m.AddCmdClass<TDeviceCmd_95_S>('S', 0x95);
    m.AddCmdClass<TDeviceCmd_95_R>('R', 0x95);
    m.AddCmdClass<TDeviceCmd_96_S>('S', 0x96);
    m.AddCmdClass<TDeviceCmd_96_R>('R', 0x96);
    m.AddCmdClass<TDeviceCmd_97_S>('S', 0x97);
    m.AddCmdClass<TDeviceCmd_97_R>('R', 0x97);

    // From 0xC0 to 0xC9 each code has both an 'S' and an 'R' class, added in that order.
    m.AddCmdClass<TDeviceCmd_C0_S>('S', 0xC0);
    m.AddCmdClass<TDeviceCmd_C0_R>('R', 0xC0);
    m.AddCmdClass<TDeviceCmd_C1_S>('S', 0xC1);
    m.AddCmdClass<TDeviceCmd_C1_R>('R', 0xC1);
    m.AddCmdClass<TDeviceCmd_C2_S>('S', 0xC2);
    m.AddCmdClass<TDeviceCmd_C2_R>('R', 0xC2);
    m.AddCmdClass<TDeviceCmd_C3_S>('S', 0xC3);
    m.AddCmdClass<TDeviceCmd_C3_R>('R', 0xC3);
    m.AddCmdClass<TDeviceCmd_C4_S>('S', 0xC4);
    m.AddCmdClass<TDeviceCmd_C4_R>('R', 0xC4);
    m.AddCmdClass<TDeviceCmd_C5_S>('S', 0xC5);
    m.AddCmdClass<TDeviceCmd_C5_R>('R', 0xC5);
    m.AddCmdClass<TDeviceCmd_C6_S>('S', 0xC6);
    m.AddCmdClass<TDeviceCmd_C6_R>('R', 0xC6);
    m.AddCmdClass<TDeviceCmd_C7_S>('S', 0xC7);
    m.AddCmdClass<TDeviceCmd_C7_R>('R', 0xC7);
    m.AddCmdClass<TDeviceCmd_C8_S>('S', 0xC8);
    m.AddCmdClass<TDeviceCmd_C8_R>('R', 0xC8);
    m.AddCmdClass<TDeviceCmd_C9_S>('S', 0xC9);
    m.AddCmdClass<TDeviceCmd_C9_R>('R', 0xC9);
}
