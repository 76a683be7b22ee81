// Accumulating wall-clock timers and their printed form.
#include <gtest/gtest.h>

#include <sstream>

#include "representation/timer.h"

namespace {

std::string text(const TIMER& timer)
{
    std::ostringstream out;
    out << timer;
    return out.str();
}

TEST(Timer, PrintForm)
{
    TIMER timer;
    EXPECT_EQ(text(timer), "0.000000");
    timer.seconds = 1;
    timer.microseconds = 500;
    EXPECT_EQ(text(timer), "1.000500");
    timer.seconds = 12;
    timer.microseconds = 345678;
    EXPECT_EQ(text(timer), "12.345678");
    timer.seconds = -1;
    EXPECT_EQ(text(timer), "TIMING ERROR.");

    // The stream's own fill and adjustment are left as they were.
    std::ostringstream out;
    out << timer << std::setw(3) << 7;
    EXPECT_EQ(out.str(), "TIMING ERROR.  7");
}

TEST(Timer, AccumulatesIntervals)
{
    TIMER timer;
    timer.start();
    EXPECT_TRUE(timer.running);
    EXPECT_EQ(text(timer), "TIMING ERROR."); // running: holds minus the start time
    timer.stop();
    EXPECT_FALSE(timer.running);
    // A loaded machine may preempt us between start and stop: only bound the
    // interval loosely.
    EXPECT_GE(timer.microseconds, 0);
    EXPECT_LT(timer.microseconds, 1000000);
    EXPECT_LT(timer.seconds, 5);

    // 0.7 s accumulated twice, simulated through the fields, carries into seconds.
    TIMER sum;
    sum.microseconds = 700000;
    sum.start();
    sum.stop();
    int64_t afterFirst = sum.seconds * 1000000 + sum.microseconds;
    EXPECT_GE(afterFirst, 700000);
    sum.microseconds += 700000 - 1; // what a second 0.7 s interval adds, before normalising
    sum.start();
    sum.stop();
    int64_t afterSecond = sum.seconds * 1000000 + sum.microseconds;
    EXPECT_GE(sum.seconds, 1);
    EXPECT_GE(afterSecond, 1399999);
    EXPECT_LT(afterSecond, 6000000);
    EXPECT_LT(sum.microseconds, 1000000);
}

} // namespace
