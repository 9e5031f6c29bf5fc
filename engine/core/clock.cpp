/*
 * Builds the engine's clock on std::chrono: the steady clock's milliseconds cut to 32 bits, and
 * sleeps on the calling thread.
 */
#include "engine/core/clock.h"

#include <chrono>
#include <thread>

namespace cairn {

uint32_t TickCount() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SleepMs(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void WaitPastMs(uint32_t milliseconds) {
  const uint32_t start = TickCount();
  // Unsigned subtraction keeps `passed` right across a wrap; each sleep asks for one millisecond
  // more than remains.
  for (uint32_t passed = 0; passed <= milliseconds; passed = TickCount() - start)
    SleepMs(milliseconds + 1 - passed);
}

}  // namespace cairn
