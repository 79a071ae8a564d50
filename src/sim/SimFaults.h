#pragma once
// Faults the simulated door station can be told to show, settable while it runs.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct SimFaults {
    bool noReadyByte = false;      // poll bytes go unanswered
    bool refuseAck = false;        // every command frame gets the acknowledgement "1"
    int dropAcks = 0;              // the next N command frames get no acknowledgement at all
    bool noReply = false;          // acknowledged, but the reply frame is never sent
    bool corruptChecksum = false;  // replies and trace frames carry a wrong checksum
    int noiseBytes = 0;            // junk bytes sent after every frame
    QByteArray refusedCardCode;    // result code for 0xC2..0xC7, 0xC9 (e.g. "0"); empty = off
    int replyDelayMs = 0;          // pause between the acknowledgement and the reply
    int quietAfterCode = -1;       // once a request with this code was answered, every later
                                   // command frame is refused with no reply (-1 = off)
    int hangUpOnCode = -1;  // a request with this code is taken (its handler runs), then the line
                            // is pulled before its acknowledgement; once (-1 = off)
    int hangUpSkip = 0;     // requests with that code that go through normally first
    int hangUpForMs = 0;    // the line that hang-up pulled comes back after this long (0: stays
                            // down until Reconnect)
    // Write commands with this code are acknowledged and answered as taken, but the station
    // keeps its old values (kKeepOldAllWrites: every write command; -1 = off).
    int keepOldCode = -1;
    bool operator==(const SimFaults&) const = default;

    static constexpr int kKeepOldAllWrites = 0x100;
    // Whether a request with this code is a write command: 0x30, 0x33, 0x35, 0xC3 to 0xC7.
    static bool IsWriteCode(int code);
    // Whether the keep-old fault holds for a request with this code.
    bool KeepsOld(int code) const {
        return IsWriteCode(code) && (keepOldCode == code || keepOldCode == kKeepOldAllWrites);
    }
};

// Applies one named fault as typed on kv450sim's standard input ("drop-acks 2", "noise 3",
// "no-ready off", "keep-old 30", "keep-old all", "clear"). Line faults (hangup, return) and pacing are not handled here.
// Returns false with a message for an unknown name or a bad argument.
bool ApplyNamedFault(SimFaults& faults, const QString& name, const QString& arg, QString* error);

// The names ApplyNamedFault knows, for help texts.
QStringList NamedFaultHelp();
