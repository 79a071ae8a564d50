/*
 * Connects, runs the body through RunReportingFailure, and then prints the traffic log with --log
 * whether or not the connection or the body succeeded.
 */
#include "CliBusRun.h"

#include "BusCommand.h"

int RunOnCliBus(const BusArgs& parsed, const std::function<int(CliBus&)>& body) {
    CliBus bus;
    QString error;
    // Stays 1 when Connect fails.
    int code = 1;
    if (!bus.Connect(parsed.port, &error))
        PrintError(error);
    else
        code = RunReportingFailure([&] { return body(bus); });
    if (parsed.log) {
        for (const QString& line : bus.TakeLogLines())
            PrintErr(line);
    }
    return code;
}
