// Little-endian loads and stores for the on-disk layouts, and the big-endian
// ones index keys are built from.
#pragma once

#include <cstdint>
#include <cstring>

namespace cairn {

// Bytes are assembled one at a time, so the result is the same on any host byte order and p needs
// no alignment. Example: bytes 34 12 give 0x1234.
inline uint16_t LoadU16(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
// Signed loads read the unsigned bits as two's complement: FF FF gives -1.
inline int16_t LoadI16(const void* p) {
  return static_cast<int16_t>(LoadU16(p));
}
inline uint32_t LoadU32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
}
inline int32_t LoadI32(const void* p) {
  return static_cast<int32_t>(LoadU32(p));
}
inline uint64_t LoadU64(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  // Built from two 32-bit halves, with the lower address holding the low half.
  return uint64_t{LoadU32(b)} | (uint64_t{LoadU32(b + 4)} << 32);
}
inline int64_t LoadI64(const void* p) {
  return static_cast<int64_t>(LoadU64(p));
}
// memcpy moves the raw bits into a double without reading the uint64_t through a double pointer.
inline double LoadDouble(const void* p) {
  uint64_t bits = LoadU64(p);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline void StoreU16(void* p, uint16_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreI16(void* p, int16_t v) {
  StoreU16(p, static_cast<uint16_t>(v));
}
inline void StoreU32(void* p, uint32_t v) {
  auto* b = static_cast<uint8_t*>(p);
  for (int i = 0; i < 4; ++i)
    b[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreI32(void* p, int32_t v) {
  StoreU32(p, static_cast<uint32_t>(v));
}
inline void StoreU64(void* p, uint64_t v) {
  auto* b = static_cast<uint8_t*>(p);
  for (int i = 0; i < 8; ++i)
    b[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreI64(void* p, int64_t v) {
  StoreU64(p, static_cast<uint64_t>(v));
}
inline void StoreDouble(void* p, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  StoreU64(p, bits);
}

// Big-endian: the most significant byte first, as keys compare bytewise.
inline void StoreBigEndian(void* p, uint64_t v, int width) {
  auto* b = static_cast<uint8_t*>(p);
  // Writes the low `width` bytes of v, most significant first; any higher bits are dropped.
  // Example: v 0x0102 with width 3 gives 00 01 02.
  for (int i = 0; i < width; ++i)
    b[i] = static_cast<uint8_t>(v >> (8 * (width - 1 - i)));
}

}  // namespace cairn
