#pragma once
// The retry and time-out cases of the scripted station, shared by the tests of the
// communication thread on the in-memory port and on the network port.

#include "FakeStationPort.h"

#include <vector>

struct FakeStationCase {
    const char* name;
    FakeStationPort::Faults faults;
    bool wantReply;
    bool succeeds;
    int transmissions;
    int timeOut = 2000;  // the exchanges that succeed or fail early end well before it
};

inline std::vector<FakeStationCase> FakeStationRetryCases() {
    return {
        {"accepted at once", {}, true, true, 1},
        {"ack dropped once", {.dropAcks = 1}, false, true, 2},
        {"ack dropped twice, no reply wanted", {.dropAcks = 2}, false, true, 3},
        // Acknowledged only at the third transmission: the reply wait still runs in full.
        {"ack dropped twice, reply wanted", {.dropAcks = 2}, true, true, 3},
        {"never acknowledged", {.dropAcks = 100}, false, false, 3},
        {"acknowledgement refused", {.refuseAck = true}, true, false, 3},
        {"acknowledged, no reply", {.noReply = true}, true, false, 1, 300},
        {"reply with bad checksum", {.corruptReply = true}, true, false, 1, 300},
    };
}
