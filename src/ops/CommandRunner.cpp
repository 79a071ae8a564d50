/*
 * Wraps the bus's ExecuteCommand, called directly or through a given communication thread, as
 * runners that carry no link watch.
 */
#include "CommandRunner.h"

#include "CommThread.h"
#include "DeviceCmd.h"

CommandRunner BusCommandRunner() {
    return [](TBaseDeviceCmd& request) { return ExecuteCommand(request); };
}

CommandRunner ThreadCommandRunner(TRS485CommThread& thread) {
    return [&thread](TBaseDeviceCmd& request) { return thread.ExecuteCommand(request); };
}
