/*
 * When an application object exists, the condition is polled through Qt's event loop; otherwise it
 * is checked every 5 ms against a steady-clock deadline. Settle only processes events.
 */
#include "support/Wait.h"

#include <QCoreApplication>
#include <QTest>

#include <thread>

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds patience) {
    if (QCoreApplication::instance())
        return QTest::qWaitFor(condition, int(patience.count()));
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void Settle(int ms) {
    QTest::qWait(ms);
}
