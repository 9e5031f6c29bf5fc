// Small text helpers of the engine. Engine strings are bytes; letter case is
// folded for the ASCII letters only.
#pragma once

#include <string>
#include <string_view>

namespace cairn {

std::string Trim(std::string_view s);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
std::string UpperAscii(std::string_view s);

}  // namespace cairn
