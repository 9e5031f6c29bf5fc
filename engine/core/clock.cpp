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

void BusyWaitMs(uint32_t milliseconds) {
  uint32_t start = TickCount();
  while (TickCount() - start <= milliseconds)
    std::this_thread::yield();
}

}  // namespace cairn
