#pragma once

#include <ctime>

// The clock both sides of the X11 activation measurement print, so that the
// script can pair the baseline's arrival of an event with the probe's.
inline long long monotonicMicros()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}
