/*
 * Converts bytes to base64 with '=' padding and back. The encoder packs each group of up to three
 * bytes into a 24-bit number and writes four six-bit letters. The decoder reverses this four
 * letters at a time and rejects odd lengths, unknown letters and misplaced padding.
 */
#include "tools/cairn/base64.h"

#include <cstdint>

namespace cairn::tool {
namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The letter's index in kAlphabet, or -1 for anything else, including whitespace and '='. The
// decoder treats -1 as invalid input.
int ValueOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string Base64Encode(const std::string& bytes) {
  std::string out;
  // The exact output size: 2 bytes give (2+2)/3*4 = 4 letters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t chunk = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) chunk |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) chunk |= static_cast<uint8_t>(bytes[i + 2]);
    out += kAlphabet[(chunk >> 18) & 63];
    out += kAlphabet[(chunk >> 12) & 63];
    // A short last group is padded. For "M" (0x4D) the chunk is 0x4D0000, which gives letters 19
    // and 16, so the output is "TQ==".
    out += i + 1 < bytes.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
  }
  return out;
}

std::optional<std::string> Base64Decode(const std::string& text) {
  // Unpadded input is rejected, and empty input yields an empty string.
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      // '=' counts as padding only in the last quartet and only in positions 2 and 3. Anywhere
      // else it goes to ValueOf and fails, so "T===" is rejected.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++padding;
      } else {
        // A letter after padding is rejected, as in "TQ=Q".
        if (padding > 0) return std::nullopt;
        v[k] = ValueOf(c);
        if (v[k] < 0) return std::nullopt;
      }
    }
    uint32_t chunk = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
    out += static_cast<char>((chunk >> 16) & 0xFF);
    // The padding count sets how many bytes the quartet yields: "TQ==" gives only 0x4D.
    if (padding < 2) out += static_cast<char>((chunk >> 8) & 0xFF);
    if (padding < 1) out += static_cast<char>(chunk & 0xFF);
  }
  return out;
}

}  // namespace cairn::tool
