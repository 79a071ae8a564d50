#pragma once
// Where kv450ctl finds the door station, and the link to it.

#include <QString>

class BusLink;

// --port PATH, --com N or --simulate; without any of them the port of the window's settings
// file (Config.xml), COM1 when there is none.
struct CliPortChoice {
    QString path;     // --port PATH
    int comPort = 0;  // --com N (1..12); 0 = not given
    bool simulate = false;
};

// Starts the simulated station when asked and the link on the chosen port, then waits up to
// `waitMs` for a linked KV450 station. On failure returns false with one line for the user in
// *error.
bool OpenCliLink(BusLink& link, const CliPortChoice& choice, QString* error, int waitMs = 5000);
