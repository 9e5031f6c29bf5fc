// Counted strings of the file headers: one length byte, the characters, then
// zero fill up to the slot's width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cairn {

// Reads the counted string in a slot of `width` bytes (length byte included);
// a length byte larger than the slot is cut to it.
inline std::string LoadCountedString(const uint8_t* slot, size_t width) {
  size_t length = slot[0];
  if (length > width - 1) length = width - 1;
  return std::string(reinterpret_cast<const char*>(slot + 1), length);
}

// Writes `text` (cut to width - 1 characters) and zero-fills the slot.
inline void StoreCountedString(uint8_t* slot, size_t width, const std::string& text) {
  size_t length = text.size() < width - 1 ? text.size() : width - 1;
  slot[0] = static_cast<uint8_t>(length);
  for (size_t i = 0; i < width - 1; ++i) {
    slot[1 + i] = i < length ? static_cast<uint8_t>(text[i]) : 0;
  }
}

}  // namespace cairn
