/*
 * Builds whole-content reads and writes on top of the virtual primitives. Both helpers start from
 * position 0, whatever the position was before.
 */
#include "engine/dataset/stream.h"

namespace cairn {

std::string TStream::ReadAll() {
  Seek(0, soBeginning);
  std::string bytes;
  char chunk[4096];
  for (;;) {
    size_t n = Read(chunk, sizeof chunk);
    bytes.append(chunk, n);
    // A short read ends the loop. Content that is an exact multiple of 4096 bytes costs one more
    // read that returns 0.
    if (n < sizeof chunk) break;
  }
  return bytes;
}

void TStream::WriteAll(const std::string& bytes) {
  Seek(0, soBeginning);
  Truncate();
  Write(bytes.data(), bytes.size());
}

}  // namespace cairn
