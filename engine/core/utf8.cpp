#include "engine/core/utf8.h"

#include <cstdint>

namespace cairn {
namespace {

bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The length a lead byte announces: 1 for ASCII, 2 to 4 for the lead bytes
// of longer characters, 0 for bytes that never start one.
size_t AnnouncedLength(unsigned char c) {
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

}  // namespace

size_t Utf8CharLength(std::string_view bytes, size_t at) {
  if (at >= bytes.size()) return 0;
  const auto lead = static_cast<unsigned char>(bytes[at]);
  const size_t length = AnnouncedLength(lead);
  if (length <= 1) return length;
  if (at + length > bytes.size()) return 0;
  uint32_t code = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[at + k]);
    if (!IsContinuation(next)) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
  static const uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) return 0;
  return length;
}

bool IsValidUtf8(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t length = Utf8CharLength(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

size_t Utf8CompleteLength(std::string_view bytes) {
  // A character is at most 4 bytes: its lead byte, if it was cut, is among
  // the last 3.
  const size_t size = bytes.size();
  for (size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto c = static_cast<unsigned char>(bytes[size - back]);
    if (IsContinuation(c)) continue;
    const size_t announced = AnnouncedLength(c);
    return announced > back ? size - back : size;
  }
  return size;
}

size_t Utf8CutLength(std::string_view bytes, size_t max) {
  if (bytes.size() <= max) return bytes.size();
  return Utf8CompleteLength(bytes.substr(0, max));
}

std::string ValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t length = Utf8CharLength(bytes, at);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      ++at;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

}  // namespace cairn
