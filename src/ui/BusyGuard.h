#pragma once
// While an operation runs, the window still repaints but user input is
// discarded and the scan timers skip their ticks, so no second exchange can
// start inside the first. Nested guards are fine. One button may stay within
// reach (ReachableWhileBusy): the Cancel button of a long operation.

class QAbstractButton;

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

// Lets mouse and key input reach `button` (and nothing else) while a busy
// guard lives, for the lifetime of the object: a click on it is seen when the
// operation lets pending events run (its progress steps). One at a time.
class ReachableWhileBusy {
public:
    explicit ReachableWhileBusy(QAbstractButton& button);
    ~ReachableWhileBusy();
    ReachableWhileBusy(const ReachableWhileBusy&) = delete;
    ReachableWhileBusy& operator=(const ReachableWhileBusy&) = delete;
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
