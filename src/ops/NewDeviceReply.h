#pragma once
// What a bus link's new-device notification hands over (BusLink::NewDeviceCallback): the
// station's model reply, owned by the receiver. The window takes the reply type from here.

#include "link/InfoCommands.h"
