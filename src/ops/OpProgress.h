#pragma once

#include <QString>

// The parts of the record that an upload has just stored; a window refreshes the matching
// controls when it hears of one.
enum class UploadPart {
    DeviceProperty,  // identification, voltages and parameters (0x31)
    AccessInfo,      // access support, card count, master cards (0xC0)
    ProjectName,     // project name tag (0x36 frame "0")
    DeviceName,      // device (block) name tag (0x36 frame "1")
    NameList,  // panel string, control buttons and the name list (0x36 frame "2", 0x34, 0x36 "3")
};

// How a bus operation reports its progress. Only Step is required; the rest default to nothing.
// A long operation (a card list read or written, a check of the monitors) also asks
// CancelRequested between two exchanges and stops there when it says so (OpCancelled.h).
class OpProgress {
public:
    virtual ~OpProgress() = default;

    // The text that describes the exchanges about to run (the tip label of the window).
    virtual void Step(const QString& text) = 0;

    // The progress maximum, set before the first step.
    virtual void SetMaximum(int maximum) { (void)maximum; }
    // A progress step: a negative n advances the position by one, otherwise the position is n.
    virtual void Progress(int n) { (void)n; }
    // The operation has finished its steps (with or without success): hide the progress display.
    virtual void Done() {}
    // An upload has stored a part of the record.
    virtual void Stored(UploadPart part) { (void)part; }
    // The user asked to stop the operation (the window's Cancel button); asked between two
    // exchanges, never during one. A sink that offers no cancel says no.
    virtual bool CancelRequested() { return false; }
    // The link to the door station is lost and the operation waits for it to come back
    // (LinkLoss.h): called with true when the wait begins and again and again while it lasts
    // (keep the display alive; a click on Cancel is seen here), and with false when it ends.
    virtual void WaitingForLink(bool waiting) { (void)waiting; }
};

// A progress sink that ignores everything.
class NoProgress final : public OpProgress {
public:
    void Step(const QString&) override {}
};
