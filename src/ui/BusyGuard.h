#pragma once
// While an operation runs, the window still repaints but user input is
// discarded and the scan timers skip their ticks, so no second exchange can
// start inside the first. Nested guards are fine.

class BusyGuard {
public:
    BusyGuard();
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    // True while any guard lives. Timer handlers that talk to the door station
    // return at once when it is set.
    static bool Active();
};

// The hourglass cursor for the lifetime of the object.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The normal arrow while a box is shown inside an operation.
class ArrowCursor {
public:
    ArrowCursor();
    ~ArrowCursor();
    ArrowCursor(const ArrowCursor&) = delete;
    ArrowCursor& operator=(const ArrowCursor&) = delete;
};
