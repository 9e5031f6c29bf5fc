/*
 * Byte-wise text helpers: trimming of spaces, tabs and line breaks, and case folding of 'a'..'z'
 * only, used for case-insensitive comparison and for uppercasing. Every other byte, including the
 * bytes of multi-byte characters, passes through unchanged.
 */
#include "engine/core/text.h"

namespace cairn {
namespace {

char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

// An empty or all-blank input yields an empty string, because begin reaches end in the first loop.
std::string Trim(std::string_view s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && IsBlank(s[begin]))
    ++begin;
  while (end > begin && IsBlank(s[end - 1]))
    --end;
  return std::string(s.substr(begin, end - begin));
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

std::string UpperAscii(std::string_view s) {
  std::string result(s);
  for (char& c : result)
    c = UpperChar(c);
  return result;
}

}  // namespace cairn
