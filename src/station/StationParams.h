#pragma once
// The nine timing and behaviour parameters of the door station as one value: what the 0x30
// request writes, what the 0x31 reply reads and what the device record and its file hold.
// Plain numbers as the station takes them, with no unit conversion anywhere; what each one
// means, its range, unit, default and choice texts are in the parameter table (ParamTable.h).
// A value starts at zeros, as nothing read yet; a new device record starts from the table's
// defaults instead (DefaultParams()).

struct StationParams {
    // Limit of a monitoring operation.
    int monTime = 0;
    // Camera switch time when several door stations share the bus.
    int cameraSwitchTime = 0;
    // How long a called monitor rings and waits.
    int waitTime = 0;
    // Limit of a monitor's talk.
    int talkTime = 0;
    // How long the door stays unlocked.
    int unlockTime = 0;
    // Choices: may a monitor speak, may it unlock while monitoring; the relay's contact type;
    // the ring pattern of a called monitor.
    int monSpeak = 0;
    int monUnlock = 0;
    int unlockRelay = 0;
    int ringNum = 0;

    bool operator==(const StationParams&) const = default;
};
