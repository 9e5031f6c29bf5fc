// The filter options a table holds beside its filter text.
#pragma once

#include <cstdint>

namespace cairn {

using TFilterOptions = uint8_t;

// String equality tests ignore letter case.
inline constexpr TFilterOptions foCaseInsensitive = 1 << 0;
// A trailing "*" in a string constant is an ordinary character, not a
// request for a prefix comparison.
inline constexpr TFilterOptions foNoPartialCompare = 1 << 1;

}  // namespace cairn
