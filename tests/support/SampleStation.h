#pragma once
// Door station states the tests start the simulated station with.

#include "sim/DeviceState.h"

// A blank station holding `count` cards first, first + 1 ... with user codes cycling 0 to 32,
// and 11111111 as the master card for adding.
inline DeviceState StationWithCards(int count, qint64 first = 10000000) {
    DeviceState s = DeviceState::Blank();
    for (int i = 0; i < count; ++i)
        s.AddCard(first + i, i % 33);
    s.masterCardAdd = 11111111;
    return s;
}
