// Helpers of the filter tests: parsing against the fixture table, hex
// dumps, and expected buffers composed from the documented layout.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/format_settings.h"
#include "engine/filter/expr_parser.h"
#include "engine/filter/filter_fields.h"
#include "tests/engine/filter_fixture.h"

namespace cairn::filter_test {

using TBytes = std::vector<uint8_t>;

inline std::string Hex(const TBytes& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) text += ' ';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}

// Hex bytes separated by blanks; "|" may group them for the reader.
inline TBytes FromHex(const std::string& text) {
  TBytes bytes;
  std::string spaced = text;
  for (char& c : spaced) {
    if (c == '|') c = ' ';
  }
  std::istringstream in(spaced);
  std::string word;
  while (in >> word) {
    bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
  }
  return bytes;
}

inline TBytes Parse(const TFilterFieldList& fields, const std::string& text,
                    TFilterOptions options = {}) {
  TExprParser parser(fields, text, options);
  EXPECT_EQ(parser.DataSize(), parser.FilterData().size());
  return parser.FilterData();
}

// The message the parse of `text` fails with; "" when it succeeds.
template <typename TError>
std::string ParseError(const TFilterFieldList& fields, const std::string& text,
                       TFilterOptions options = {}) {
  try {
    TExprParser parser(fields, text, options);
  } catch (const TError& e) {
    return e.Message();
  }
  return "";
}

// Restores the process-wide format settings when a test changed them.
class TFormatSettingsGuard {
 public:
  TFormatSettingsGuard() : saved_(TFormatSettings::Process()) {}
  ~TFormatSettingsGuard() { TFormatSettings::Process() = saved_; }
  TFormatSettingsGuard(const TFormatSettingsGuard&) = delete;
  TFormatSettingsGuard& operator=(const TFormatSettingsGuard&) = delete;

 private:
  TFormatSettings saved_;
};

}  // namespace cairn::filter_test
