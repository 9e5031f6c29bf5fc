// Time as the engine sees it: a millisecond tick counter, sleeps and the
// waits of lock retries, and the local date-time for header stamps.
#pragma once

#include <cstdint>

namespace cairn {

// Milliseconds since an arbitrary start, wrapping as a 32-bit value.
uint32_t TickCount();
void SleepMs(uint32_t milliseconds);
// Sleeps until the tick counter shows that more than `milliseconds` have
// passed: the wait of a lock retry, which must not end early.
void WaitPastMs(uint32_t milliseconds);

}  // namespace cairn
