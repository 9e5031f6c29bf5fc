// A value in a filter tree: the text of a literal, a number (the true and
// false words, or a value handed to the locate operation), or null.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace cairn {

using TFilterValue = std::variant<std::monostate, std::string, int64_t, double>;

inline bool IsNullValue(const TFilterValue& value) {
  return std::holds_alternative<std::monostate>(value);
}

}  // namespace cairn
