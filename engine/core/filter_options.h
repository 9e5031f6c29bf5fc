// The options of a filter text: the dataset's FilterOptions and the parser's
// options are the same set (bits 0 and 1 when stored as a number).
#pragma once

#include "engine/core/small_set.h"

namespace cairn {

enum TFilterOption { foCaseInsensitive, foNoPartialCompare };
using TFilterOptions = TSmallSet<TFilterOption>;

}  // namespace cairn
