#pragma once

// The exchange pattern every operation follows: set the caller settings, pack, run, and turn a
// failed exchange or a reply of the wrong class into an OpFailure with the operation's message.

#include <memory>

#include "CommandRunner.h"
#include "DeviceCmd.h"
#include "OpFailure.h"

namespace ops_detail {

inline TCmdExecuteResult Run(const CommandRunner& run, TBaseDeviceCmd& request, int timeOutMs,
                             bool wantReply) {
    request.SetTimeOutLen(timeOutMs);
    request.SetWantReturnData(wantReply);
    request.DoPacking();
    return run(request);
}

// An exchange that needs only the acknowledgement.
inline void SendOrFail(const CommandRunner& run, TBaseDeviceCmd& request, int timeOutMs,
                       const char* failKey) {
    if (!Run(run, request, timeOutMs, false).ExecuteSucc)
        throw OpFailure(failKey);
}

// An exchange that needs a reply of class Reply; the caller owns the reply.
template <class Reply>
std::unique_ptr<Reply> AskOrFail(const CommandRunner& run, TBaseDeviceCmd& request, int timeOutMs,
                                 const char* failKey) {
    TCmdExecuteResult result = Run(run, request, timeOutMs, true);
    if (!result.ExecuteSucc || !result.ReturnCmd)
        throw OpFailure(failKey);
    auto* typed = dynamic_cast<Reply*>(result.ReturnCmd.get());
    if (typed == nullptr)
        throw OpFailure(failKey);
    result.ReturnCmd.release();
    return std::unique_ptr<Reply>(typed);
}

}  // namespace ops_detail
