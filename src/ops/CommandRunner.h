#pragma once

#include <chrono>
#include <functional>
#include <type_traits>
#include <utility>

#include "link/CommShared.h"

class DeviceCommand;

// Tells a long operation when a lost link is back (LinkLoss.h). BusLink implements it; tests
// may script it.
class LinkWatch {
public:
    virtual ~LinkWatch() = default;
    // Waits up to `limit` for the link to be back: the port open and the door station answering
    // its polls. True once it is; false when the limit passed first, or as soon as `giveUp`
    // (asked every few milliseconds while waiting, when given) says so.
    virtual bool WaitForLinkBack(std::chrono::milliseconds limit,
                                 const std::function<bool()>& giveUp) const = 0;
};

// Runs one packed request on the bus and hands back its outcome. The window and kv450ctl pass
// their bus link's runner (BusLink::Runner), which also carries the watch of that link; tests
// may pass a scripted exchange, with a scripted watch or without one (a lost link is then
// never waited for).
class CommandRunner {
public:
    using Exchange = std::function<ExchangeResult(DeviceCommand&)>;

    CommandRunner() = default;
    // Any exchange (a function or a lambda), without a watch.
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, CommandRunner> &&
             std::is_constructible_v<Exchange, F>) CommandRunner(F&& exchange)
        : m_exchange(std::forward<F>(exchange)) {}
    CommandRunner(Exchange exchange, const LinkWatch* watch)
        : m_exchange(std::move(exchange)), m_watch(watch) {}

    ExchangeResult operator()(DeviceCommand& request) const { return m_exchange(request); }
    explicit operator bool() const { return bool(m_exchange); }

    // The watch of the link the exchanges run on; nullptr when there is none.
    const LinkWatch* Watch() const { return m_watch; }
    // Another exchange over the same link (a test that records each request on its way).
    CommandRunner With(Exchange exchange) const { return {std::move(exchange), m_watch}; }

private:
    Exchange m_exchange;
    const LinkWatch* m_watch = nullptr;
};
