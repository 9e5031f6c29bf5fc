/*
 * XORs each byte in place with both running values; the uint8_t counters wrap past 255 and past 0.
 */
#include "engine/core/cipher.h"

namespace cairn {

void Cipher(void* buffer, size_t length, TCipherSeeds seeds) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  uint8_t lo = seeds.first;
  uint8_t hi = seeds.second;
  for (size_t i = 0; i < length; ++i) {
    bytes[i] = static_cast<uint8_t>(bytes[i] ^ lo ^ hi);
    ++lo;
    --hi;
  }
}

}  // namespace cairn
