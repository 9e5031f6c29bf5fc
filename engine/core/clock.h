// Time as the engine sees it: a millisecond tick counter, sleeps and busy
// waits for lock retries, and the local date-time for header stamps.
#pragma once

#include <cstdint>

namespace cairn {

// Milliseconds since an arbitrary start, wrapping as a 32-bit value.
uint32_t TickCount();
void SleepMs(uint32_t milliseconds);
// Spins on the tick counter until more than `milliseconds` have passed.
void BusyWaitMs(uint32_t milliseconds);

}  // namespace cairn
