// TIMER: an accumulating wall-clock stopwatch.  Each start/stop pair adds
// the elapsed time, so one timer can sum many intervals.  While it runs its
// fields hold the accumulated time minus the start time (a large negative
// number), which is why printing a running timer gives "TIMING ERROR.".
// A stopped timer prints as seconds, ".", six digits of microseconds
// (1.000500); a zero-initialised timer prints 0.000000.  When the clock
// cannot be read, start and stop print "Warning: gettimeofday failed,
// timing results will be wrong" on standard error and leave the time alone.
#ifndef OSTREL_REPRESENTATION_TIMER_H
#define OSTREL_REPRESENTATION_TIMER_H

#include <cstdint>
#include <iosfwd>

class TIMER {
public:
    int64_t seconds = 0;
    int32_t microseconds = 0; // 0 to 999999 after every operation
    bool running = false;

    void start();
    void stop();
};

// Sum and difference of two stopped timers' times, normalised to 0..999999
// microseconds by carrying or borrowing one second.
TIMER operator+(TIMER a, const TIMER& b);
TIMER operator-(TIMER a, const TIMER& b);

std::ostream& operator<<(std::ostream& out, const TIMER& timer);

#endif
