/*
 * Converts Windows-1252 bytes to UTF-8 and back through one 32-entry table for the bytes 0x80 to
 * 0x9F; every other byte stands for the code point of its own value.
 */
#include "engine/core/code_page.h"

#include <cstdint>

namespace cairn {
namespace {

// Unicode code points of the bytes 0x80 to 0x9F; 0 marks the five bytes the
// code page leaves undefined, which are kept as the C1 control of that value.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t CodePointOf(uint8_t byte) {
  if (byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80] != 0) {
    return kHighControls[byte - 0x80];
  }
  return byte;
}

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The byte for a code point, or -1 when the code page has none.
int ByteOf(uint32_t code) {
  // Code points below 0x80 and from 0xA0 to 0xFF are their own byte; 0x80 to 0x9F map only through
  // the table, as kept controls.
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == code) return 0x80 + i;
    if (kHighControls[i] == 0 && code == static_cast<uint32_t>(0x80 + i)) return 0x80 + i;
  }
  return -1;
}

}  // namespace

std::string Cp1252ToUtf8(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes)
    AppendUtf8(out, CodePointOf(static_cast<uint8_t>(c)));
  return out;
}

std::string Utf8ToCp1252(const std::string& text, bool* lossless) {
  std::string out;
  bool kept = true;
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<uint8_t>(text[i]);
    uint32_t code = c;
    size_t length = 1;
    // The lead byte picks the sequence length when enough bytes follow; continuation bits are
    // taken unchecked. C3 A9 gives 0xE9, which is byte 0xE9. Four-byte sequences decode above
    // 0xFFFF, which no byte holds.
    if (c >= 0xF0 && i + 3 < text.size()) {
      code = ((c & 0x07u) << 18) | ((text[i + 1] & 0x3Fu) << 12) | ((text[i + 2] & 0x3Fu) << 6) |
             (text[i + 3] & 0x3Fu);
      length = 4;
    } else if (c >= 0xE0 && i + 2 < text.size()) {
      code = ((c & 0x0Fu) << 12) | ((text[i + 1] & 0x3Fu) << 6) | (text[i + 2] & 0x3Fu);
      length = 3;
    } else if (c >= 0xC0 && i + 1 < text.size()) {
      code = ((c & 0x1Fu) << 6) | (text[i + 1] & 0x3Fu);
      length = 2;
    } else if (c >= 0x80) {
      code = 0xFFFD;
    }
    int byte = ByteOf(code);
    if (byte < 0) {
      kept = false;
      byte = '?';
    }
    out += static_cast<char>(byte);
    i += length;
  }
  if (lossless != nullptr) *lossless = kept;
  return out;
}

}  // namespace cairn
