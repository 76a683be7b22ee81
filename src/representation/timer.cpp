// Wall-clock timers; see timer.h.
#include "representation/timer.h"

#include <sys/time.h>

#include <iomanip>
#include <iostream>

namespace {

// Reads the time of day; false (after the warning) when the clock fails.
bool readClock(timeval& now)
{
    if (gettimeofday(&now, nullptr) == 0)
        return true;
    std::cerr << "Warning: gettimeofday failed, timing results will be wrong\n";
    return false;
}

void normalise(TIMER& timer)
{
    // One carry or borrow is enough: callers add or subtract two values in 0..999999, so the
    // result stays within -999999..1999998.
    if (timer.microseconds < 0) {
        timer.microseconds += 1000000;
        timer.seconds -= 1;
    } else if (timer.microseconds > 999999) {
        timer.microseconds -= 1000000;
        timer.seconds += 1;
    }
}

} // namespace

void TIMER::start()
{
    running = true;
    timeval now;
    if (!readClock(now))
        return;
    // From zero, a start at 100.700000 gives -100 and -700000, normalised to -101 and 300000; a
    // stop at 102.200000 then leaves 1 and 500000.
    seconds -= now.tv_sec;
    microseconds -= int32_t(now.tv_usec);
    normalise(*this);
}

void TIMER::stop()
{
    running = false;
    timeval now;
    if (!readClock(now))
        return;
    seconds += now.tv_sec;
    microseconds += int32_t(now.tv_usec);
    normalise(*this);
}

TIMER operator+(TIMER a, const TIMER& b)
{
    a.seconds += b.seconds;
    a.microseconds += b.microseconds;
    normalise(a);
    return a;
}

TIMER operator-(TIMER a, const TIMER& b)
{
    a.seconds -= b.seconds;
    a.microseconds -= b.microseconds;
    normalise(a);
    return a;
}

std::ostream& operator<<(std::ostream& out, const TIMER& timer)
{
    // After normalising, a negative total shows in the seconds: minus half a second is held as -1
    // and 500000.
    if (timer.seconds < 0 || timer.microseconds < 0)
        return out << "TIMING ERROR.";
    // The caller's flags and fill are put back afterwards; the width resets itself. Under a
    // caller's left alignment, 500 microseconds would be padded to 500000 instead of 000500.
    const std::ios_base::fmtflags flags = out.flags();
    const char fill = out.fill('0');
    out << std::dec << timer.seconds << '.' << std::right << std::setw(6) << timer.microseconds;
    out.fill(fill);
    out.flags(flags);
    return out;
}
