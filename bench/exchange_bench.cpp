// 200 exchanges of the information request (0x31, reply wanted) through ExecuteCommand against
// the simulated door station paced at 9615 baud: wall time against the line time of every byte
// that crossed the bus.

#include <cstdio>

#include "BenchStation.h"
#include "InfoCmds.h"

int main() {
    constexpr int kExchanges = 200;
    BenchStation bench(DeviceState::Defaults());
    if (!bench.Start()) return 1;
    const CommandRunner run = bench.Runner();

    bench.ResetCounts();
    int failures = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kExchanges; ++i) {
        TDeviceCmd_31_S request;
        request.SetWantReturnData(true);
        request.DoPacking();
        const TCmdExecuteResult result = run(request);
        if (!result.ExecuteSucc || !ReplyAs<TDeviceCmd_31_R>(result.ReturnCmd)) ++failures;
    }
    const auto wall = std::chrono::steady_clock::now() - start;
    if (failures > 0) std::printf("failed exchanges: %d\n", failures);
    const double ratio =
        PrintFigures("exchanges", kExchanges, wall, bench.StationBytes(), bench.LoggedBytes());
    return failures == 0 && ratio > 0 ? 0 : 1;
}
