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
    EXPECT_EQ(text(timer), "TIMING ERROR.");  // running: holds minus the start time
    timer.stop();
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(timer.seconds, 0);
    EXPECT_GE(timer.microseconds, 0);
    EXPECT_LT(timer.microseconds, 100000);

    // 0.7 s accumulated twice, simulated through the fields, carries into seconds.
    TIMER sum;
    sum.microseconds = 700000;
    sum.start();
    sum.stop();
    int64_t afterFirst = sum.seconds * 1000000 + sum.microseconds;
    EXPECT_GE(afterFirst, 700000);
    sum.microseconds += 700000 - 1;  // what a second 0.7 s interval adds, before normalising
    sum.start();
    sum.stop();
    EXPECT_EQ(sum.seconds, 1);
    EXPECT_GE(sum.microseconds, 399999);
    EXPECT_LT(sum.microseconds, 999999);
}

}  // namespace
