// Strings of tables without a locale, names and filter texts are UTF-8, the
// system's code page. Sizes count bytes; these helpers keep a cut on a whole
// character and tell well-formed text from other bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cairn {

// The number of bytes of the well-formed character that starts at `at`, or 0
// when the bytes there are not one (a stray continuation byte, an overlong
// form, a surrogate, a character cut short).
size_t Utf8CharLength(std::string_view bytes, size_t at);

bool IsValidUtf8(std::string_view bytes);

// The length of `bytes` without a last character whose lead byte is there
// but whose continuation bytes were cut off.
size_t Utf8CompleteLength(std::string_view bytes);

// The longest length of at most `max` bytes that ends on a whole character.
size_t Utf8CutLength(std::string_view bytes, size_t max);

// `bytes` with every byte that is not part of a well-formed character
// replaced by U+FFFD, for output that must be UTF-8.
std::string ValidUtf8(std::string_view bytes);

}  // namespace cairn
