#pragma once

// The exchange pattern every operation follows: set the caller settings, pack, run, and turn a
// failed exchange or a reply of the wrong class into an OpFailure with the operation's message.

#include <memory>

#include "link/DeviceCommand.h"
#include "ops/CommandRunner.h"
#include "ops/OpFailure.h"

namespace ops_detail {

inline ExchangeResult Run(const CommandRunner& run, DeviceCommand& request, int timeOutMs,
                             bool wantReply) {
    request.SetTimeOutLen(timeOutMs);
    request.SetWantReturnData(wantReply);
    request.DoPacking();
    return run(request);
}

// An exchange that needs only the acknowledgement.
inline void SendOrFail(const CommandRunner& run, DeviceCommand& request, int timeOutMs,
                       const char* failKey) {
    if (!Run(run, request, timeOutMs, false).succeeded)
        throw OpFailure(failKey);
}

// An exchange that needs a reply of class Reply; the caller owns the reply.
template <class Reply>
std::unique_ptr<Reply> AskOrFail(const CommandRunner& run, DeviceCommand& request, int timeOutMs,
                                 const char* failKey) {
    ExchangeResult result = Run(run, request, timeOutMs, true);
    std::unique_ptr<Reply> typed;
    if (result.succeeded)
        typed = OwnedReplyAs<Reply>(std::move(result.reply));
    if (!typed)
        throw OpFailure(failKey);
    return typed;
}

}  // namespace ops_detail
