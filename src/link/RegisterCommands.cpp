// The registration table: one line per class, requests before replies of the same code.

#include "link/CardCommands.h"
#include "link/DeviceCommand.h"
#include "link/InfoCommands.h"
#include "link/TraceCommands.h"

// Adds each command class to the registry under a direction letter and a one-byte code: 'S' holds
// the classes named Request and 'R' those named Reply.
void RegisterDeviceCmds(CommandRegistry& m) {
    m.AddCmdClass<Request30WriteParams>('S', 0x30);
    m.AddCmdClass<Request31ReadInfo>('S', 0x31);
    m.AddCmdClass<Reply31Info>('R', 0x31);
    // Codes 0x30, 0x32, 0x33, 0x35 and 0x38 have a request class only, so nothing here is
    // registered for an 'R' frame with those codes.
    m.AddCmdClass<Request32WriteSerial>('S', 0x32);
    m.AddCmdClass<Request33WriteNameFrame>('S', 0x33);
    m.AddCmdClass<Request34ReadNameIndex>('S', 0x34);
    m.AddCmdClass<Reply34NameIndex>('R', 0x34);
    m.AddCmdClass<Request35StartNameList>('S', 0x35);
    m.AddCmdClass<Request36ReadNameFrame>('S', 0x36);
    m.AddCmdClass<Reply36NameFrame>('R', 0x36);
    m.AddCmdClass<Request37ReadModel>('S', 0x37);
    m.AddCmdClass<Reply37Model>('R', 0x37);
    m.AddCmdClass<Request38UpdateAllDevices>('S', 0x38);

    // In the 0x9x group a reply code need not follow its request's code: 0x90 has only a request
    // and 0x91 only a reply, while 0x95 to 0x97 come as pairs.
    m.AddCmdClass<Request90StartTrace>('S', 0x90);
    m.AddCmdClass<Reply91TraceFrame>('R', 0x91);
    m.AddCmdClass<Request92StopTrace>('S', 0x92);
    // 0x93 and 0x94 are registered as requests with no reply class under the same code.
    m.AddCmdClass<Request93Empty>('S', 0x93);
    m.AddCmdClass<Request94Empty>('S', 0x94);
    m.AddCmdClass<Request95MonitorOnline>('S', 0x95);
    m.AddCmdClass<Reply95MonitorOnline>('R', 0x95);
    m.AddCmdClass<Request96AllOnline>('S', 0x96);
    m.AddCmdClass<Reply96AllOnline>('R', 0x96);
    m.AddCmdClass<Request97MonitorVoltages>('S', 0x97);
    m.AddCmdClass<Reply97MonitorVoltages>('R', 0x97);

    // Every code from 0xC0 to 0xC9 is registered twice, once as a request and once as a reply, so
    // both directions of each card command resolve to a class.
    m.AddCmdClass<RequestC0ReadAccessInfo>('S', 0xC0);
    m.AddCmdClass<ReplyC0AccessInfo>('R', 0xC0);
    m.AddCmdClass<RequestC1ReadCardFrame>('S', 0xC1);
    m.AddCmdClass<ReplyC1CardFrame>('R', 0xC1);
    m.AddCmdClass<RequestC2ClearCards>('S', 0xC2);
    m.AddCmdClass<ReplyC2ClearCards>('R', 0xC2);
    m.AddCmdClass<RequestC3DeleteCards>('S', 0xC3);
    m.AddCmdClass<ReplyC3DeleteCards>('R', 0xC3);
    m.AddCmdClass<RequestC4AddCards>('S', 0xC4);
    m.AddCmdClass<ReplyC4AddCards>('R', 0xC4);
    m.AddCmdClass<RequestC5SetAddMaster>('S', 0xC5);
    m.AddCmdClass<ReplyC5SetAddMaster>('R', 0xC5);
    m.AddCmdClass<RequestC6SetDeleteMaster>('S', 0xC6);
    m.AddCmdClass<ReplyC6SetDeleteMaster>('R', 0xC6);
    m.AddCmdClass<RequestC7AddCard>('S', 0xC7);
    m.AddCmdClass<ReplyC7AddCard>('R', 0xC7);
    m.AddCmdClass<RequestC8ReadSwipe>('S', 0xC8);
    m.AddCmdClass<ReplyC8Swipe>('R', 0xC8);
    m.AddCmdClass<RequestC9ResetSwipe>('S', 0xC9);
    m.AddCmdClass<ReplyC9ResetSwipe>('R', 0xC9);
}
