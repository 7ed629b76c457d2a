/*
 * Polls a condition with an event loop running for 20 ms between looks; the first look comes
 * before the deadline is tested, so even a zero bound gets one.
 */
#include "tests/service/support/wait.h"

#include <QEventLoop>
#include <QTimer>

namespace qrntest {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Serves events for a moment, then looks again.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace qrntest
