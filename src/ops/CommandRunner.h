#pragma once

#include <functional>

#include "CommShared.h"

class DeviceCommand;

// Runs one packed request on the bus and hands back its outcome. The window and kv450ctl pass
// their bus link's runner (BusLink::Runner); tests may pass a scripted one.
using CommandRunner = std::function<ExchangeResult(DeviceCommand&)>;
