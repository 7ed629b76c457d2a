#include "service/process/stop_deadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>

using namespace std::chrono_literals;

namespace {

// A stop held up for good: a call in progress that never ends.
[[noreturn]] void StopThatNeverEnds()
{
    std::promise<void> never;
    never.get_future().wait();
    std::abort();
}

TEST(StopDeadlineDeathTest, AStopPastItsBoundEndsTheProcessCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qrn::CStopDeadline deadline(50ms);
            deadline.Arm();
            StopThatNeverEnds();
        },
        ::testing::ExitedWithCode(0), "the stop took longer than 50 ms, ending without waiting for the calls in progress");
}

TEST(StopDeadlineDeathTest, AStopInTimeOrNoneLeavesTheProcessAlone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            {
                qrn::CStopDeadline deadline(10s);
                deadline.Arm();
                deadline.Arm();
            }
            { qrn::CStopDeadline unarmed(1ms); }
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace
