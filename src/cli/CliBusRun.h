#pragma once
// The run of a bus command that needs more of the connection than the exchange: the
// communication thread's switches (DetectDev, Tracing) and its trace capture.

#include <functional>

#include "CliArgs.h"
#include "CliBus.h"

// As RunOnBus (BusCommand.h), with the connection itself: connects to the door station that
// `parsed.port` names, runs `body`, prints an OpFailure or DeviceFileError it throws as one
// error line (exit 1), and with --log the traffic log on standard error, whatever the outcome.
int RunOnCliBus(const BusArgs& parsed, const std::function<int(CliBus&)>& body);
