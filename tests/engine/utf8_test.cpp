// Cutting UTF-8 text to a number of bytes and telling it from other bytes.
#include "engine/core/utf8.h"

#include <gtest/gtest.h>

namespace cairn {
namespace {

TEST(Utf8Test, ACutNeverSplitsACharacter) {
  struct TCase {
    const char* what;
    std::string text;
    size_t max;
    size_t kept;
  } cases[] = {
      {"short enough", "abc", 5, 3},
      {"ASCII", "abcdef", 4, 4},
      {"two-byte character whole", "ab\xC3\xA9z", 4, 4},
      {"two-byte character cut", "abc\xC3\xA9", 4, 3},
      {"three-byte cut after one", "a\xE6\x97\xA5", 2, 1},
      {"three-byte cut after two", "a\xE6\x97\xA5", 3, 1},
      {"three-byte whole", "a\xE6\x97\xA5z", 4, 4},
      {"four-byte cut after three", "\xF0\x9F\x92\xA1", 3, 0},
      {"four-byte whole", "\xF0\x9F\x92\xA1!", 4, 4},
      {"nothing kept", "\xD0\x98", 1, 0},
      // Bytes that are not UTF-8 are cut where the size says.
      {"stray continuation bytes", "a\x80\x80\x80\x80", 3, 3},
      {"Latin-1 byte before ASCII", "ab\xFFz", 3, 3},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Utf8CutLength(c.text, c.max), c.kept) << c.what;
  }
}

TEST(Utf8Test, WellFormedTextIsToldFromOtherBytes) {
  struct TCase {
    std::string bytes;
    bool valid;
    std::string shown;  // as output that must be UTF-8 shows it
  } cases[] = {
      {"plain", true, "plain"},
      {"\xC5\xBB"
       "aneta \xE6\x97\xA5 \xF0\x9F\x92\xA1",
       true,
       "\xC5\xBB"
       "aneta \xE6\x97\xA5 \xF0\x9F\x92\xA1"},
      {"H\xE9llo", false, "H\xEF\xBF\xBDllo"},
      {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong "/"
      {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"end \xE6\x97", false, "end \xEF\xBF\xBD\xEF\xBF\xBD"},  // cut short
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(ValidUtf8(c.bytes), c.shown) << c.bytes;
  }
}

}  // namespace
}  // namespace cairn
