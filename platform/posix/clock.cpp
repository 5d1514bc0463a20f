// MSG.time: milliseconds on the monotonic clock, as GetTickCount counts them
// (wrapping after 49.7 days, as a DWORD does).
#include <time.h>

#include "platform/core/core.h"

DWORD tickCount(void) {
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (DWORD)((unsigned long long)now.tv_sec * 1000u + (unsigned long long)now.tv_nsec / 1000000u);
}
