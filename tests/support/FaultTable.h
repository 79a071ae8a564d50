#pragma once
// The faults of the fault matrices (kv450ctl and the window): each as the simulated door
// station shows it, and what the protocol makes of it.

#include "sim/SimFaults.h"

#include <QtGlobal>

enum class Fault {
    NoReadyByte,        // poll bytes unanswered: the command is never sent
    RefusedAck,         // every command frame acknowledged with "1"
    DroppedAck1,        // the first command frame unheard: its second transmission goes through
    DroppedAcks3,       // all three transmissions of the command unheard
    DroppedAcksAll,     // the station hears no command frame any more
    MissingReply,       // acknowledged, no reply frame
    CorruptedChecksum,  // replies with a wrong checksum (acknowledgements stay whole)
    Noise,              // junk bytes after every frame the station sends
    HangUp,             // the line pulled once the station has taken the command, before its
                        // acknowledgement
    LateReply,          // the reply 1.5 s after the command's time-out
    RefusedCardCode,    // card commands answered with result code "0"
};

inline const char* FaultName(Fault fault) {
    switch (fault) {
        case Fault::NoReadyByte:
            return "no ready byte";
        case Fault::RefusedAck:
            return "refused acknowledgement";
        case Fault::DroppedAck1:
            return "1 dropped acknowledgement";
        case Fault::DroppedAcks3:
            return "3 dropped acknowledgements";
        case Fault::DroppedAcksAll:
            return "all acknowledgements dropped";
        case Fault::MissingReply:
            return "missing reply";
        case Fault::CorruptedChecksum:
            return "corrupted checksum";
        case Fault::Noise:
            return "noise between frames";
        case Fault::HangUp:
            return "hang-up mid-exchange";
        case Fault::LateReply:
            return "reply later than the time-out";
        case Fault::RefusedCardCode:
            break;
    }
    return "refused card result code";
}

// The station's side of a fault; `code` and `timeOutMs` are those of the first request the
// fault meets.
inline SimFaults FaultFor(Fault fault, quint8 code, int timeOutMs) {
    SimFaults f;
    switch (fault) {
        case Fault::NoReadyByte:
            f.noReadyByte = true;
            break;
        case Fault::RefusedAck:
            f.refuseAck = true;
            break;
        case Fault::DroppedAck1:
            f.dropAcks = 1;
            break;
        case Fault::DroppedAcks3:
            f.dropAcks = 3;
            break;
        case Fault::DroppedAcksAll:
            f.dropAcks = 1000000;
            break;
        case Fault::MissingReply:
            f.noReply = true;
            break;
        case Fault::CorruptedChecksum:
            f.corruptChecksum = true;
            break;
        case Fault::Noise:
            f.noiseBytes = 12;
            break;
        case Fault::HangUp:
            f.hangUpOnCode = code;
            break;
        case Fault::LateReply:
            f.replyDelayMs = timeOutMs + 1500;
            break;
        case Fault::RefusedCardCode:
            f.refusedCardCode = "0";
            break;
    }
    return f;
}

// Whether an operation ends in success despite the fault. One lost acknowledgement is
// recovered by the second transmission, and noise between frames is skipped. An exchange that
// wants no reply (the downloads, the trace stop) is untouched by the reply faults.
inline bool FaultRecovered(Fault fault, bool wantsReply) {
    switch (fault) {
        case Fault::DroppedAck1:
        case Fault::Noise:
            return true;
        case Fault::MissingReply:
        case Fault::CorruptedChecksum:
        case Fault::LateReply:
            return !wantsReply;
        default:
            return false;
    }
}
