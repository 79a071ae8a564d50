#pragma once
// Waiting in tests: polls a condition with a generous deadline. While an application object
// exists, Qt's events are processed meanwhile (timers, queued calls of the window).

#include <chrono>
#include <functional>

// Polls `condition` until it holds; false when `patience` runs out first.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds patience = std::chrono::seconds(15));
inline bool WaitUntil(const std::function<bool()>& condition, int ms) {
    return WaitUntil(condition, std::chrono::milliseconds(ms));
}

// Processes events for a while (nothing should happen meanwhile).
void Settle(int ms);
