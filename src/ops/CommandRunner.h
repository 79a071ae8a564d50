#pragma once

#include <functional>

#include "CommThread.h"

class TBaseDeviceCmd;

// Runs one packed request on the bus and hands back its outcome. The window and kv450ctl pass
// the communication thread's ExecuteCommand; tests may pass a scripted one.
using CommandRunner = std::function<TCmdExecuteResult(TBaseDeviceCmd&)>;

// The runner that goes through the communication thread (ExecuteCommand).
CommandRunner BusCommandRunner();
