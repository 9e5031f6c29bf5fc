#include "engine/core/checksum.h"

#include <bit>

#include "engine/core/byte_order.h"

namespace cairn {
namespace {

// Odd constants with well-mixed bits (the golden ratio among them).
constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ull;

// One multiplication a word, the only slow step, and none of a lane's
// rounds waits for another lane.
uint64_t Round(uint64_t lane, uint64_t word) {
  return std::rotl(lane + word, 31) * kPrime1;
}

// Spreads every input bit over the whole result.
uint64_t Avalanche(uint64_t hash) {
  hash ^= hash >> 33;
  hash *= kPrime2;
  hash ^= hash >> 29;
  hash *= kPrime3;
  return hash ^ (hash >> 32);
}

}  // namespace

uint64_t Checksum64(const void* data, size_t count, uint64_t seed) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  const size_t total = count;
  uint64_t a = seed + kPrime1 + kPrime2;
  uint64_t b = seed + kPrime2;
  uint64_t c = seed;
  uint64_t d = seed - kPrime1;
  // The lanes do not depend on one another, so their rounds overlap.
  for (; count >= 32; bytes += 32, count -= 32) {
    a = Round(a, LoadU64(bytes));
    b = Round(b, LoadU64(bytes + 8));
    c = Round(c, LoadU64(bytes + 16));
    d = Round(d, LoadU64(bytes + 24));
  }
  uint64_t hash = std::rotl(a, 1) + std::rotl(b, 7) + std::rotl(c, 12) + std::rotl(d, 18);
  hash += static_cast<uint64_t>(total);
  for (; count >= 8; bytes += 8, count -= 8)
    hash = std::rotl(hash ^ Round(kPrime2, LoadU64(bytes)), 27) * kPrime1 + kPrime3;
  for (; count > 0; ++bytes, --count)
    hash = std::rotl(hash ^ (*bytes * kPrime3), 11) * kPrime1;
  return Avalanche(hash);
}

}  // namespace cairn
