#include "details/windows/window_activation.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// With nothing else to come, the wait ends on its own wake-up. A watchdog
// thread wakes the loop should that never come, and says so.
TEST(HoldInput, AWaitWithNothingElseToWakeItEndsWhenItsTimeIsUp)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread());
    ASSERT_NE(dispatcher, nullptr);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        bool woken = false;
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            while (!ended.wait_for(lock, 10s, [&] { return done; })) {
                woken = true;
                dispatcher->wakeUp();
            }
        });
        HoldInputUntil([] { return false; }, kActivationWaitMs);
        {
            const std::lock_guard lock(mutex);
            done = true;
        }
        ended.notify_one();
        watchdog.join();
        EXPECT_FALSE(woken) << "the wait outlived its time until the watchdog woke it";
    }
}

} // namespace
