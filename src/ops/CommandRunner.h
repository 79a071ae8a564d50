#pragma once

#include <functional>

#include "CommShared.h"

class TBaseDeviceCmd;
class TRS485CommThread;

// Runs one packed request on the bus and hands back its outcome. The window and kv450ctl pass
// the communication thread's ExecuteCommand; tests may pass a scripted one.
using CommandRunner = std::function<TCmdExecuteResult(TBaseDeviceCmd&)>;

// The runner that goes through the communication thread (ExecuteCommand).
CommandRunner BusCommandRunner();
// The runner of one thread's own command cache (a thread built with its own shared state).
CommandRunner ThreadCommandRunner(TRS485CommThread& thread);
