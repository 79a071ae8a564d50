/*
 * Wraps a command runner so that an exchange failing with the link lost is retried once the link's
 * watch reports it back. All retries fall within one deadline counted from the first failure. A
 * scope object tells the progress when that wait starts and when it ends.
 */
#include "ops/LinkLoss.h"

namespace {

// Tells the progress that a wait for the link has begun and, whatever way it ends, that it
// has ended.
class LinkWaitScope {
public:
    explicit LinkWaitScope(OpProgress& progress) : m_progress(progress) {
        m_progress.WaitingForLink(true);
    }
    // The destructor also runs when LinkLost is thrown, so WaitingForLink(false) follows every
    // WaitingForLink(true).
    ~LinkWaitScope() { m_progress.WaitingForLink(false); }
    LinkWaitScope(const LinkWaitScope&) = delete;
    LinkWaitScope& operator=(const LinkWaitScope&) = delete;

private:
    OpProgress& m_progress;
};

}  // namespace

CommandRunner RidingOutLinkLoss(const CommandRunner& run, OpProgress& progress) {
    const LinkWatch* watch = run.Watch();
    if (watch == nullptr)
        return run;
    // The runner is captured by value and the progress by reference, which is why `progress` must
    // outlive the returned runner.
    return CommandRunner([run, watch, &progress](DeviceCommand& request) {
        ExchangeResult result = run(request);
        if (!result.linkLost)
            return result;
        using Clock = std::chrono::steady_clock;
        // The deadline is set once, so a link that drops again after coming back shares the same
        // 10 s rather than restarting it.
        const Clock::time_point deadline = Clock::now() + kLinkReturnWait;
        const LinkWaitScope waiting(progress);
        while (result.linkLost) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // With no time left the wait is skipped and LinkLost follows. The callback repeats
            // WaitingForLink(true) on each call and returns the cancel request, so a cancel ends
            // the wait.
            const bool back = left.count() > 0 && watch->WaitForLinkBack(left, [&progress] {
                progress.WaitingForLink(true);
                return progress.CancelRequested();
            });
            if (!back)
                throw LinkLost();
            result = run(request);
        }
        return result;
    });
}
