// The filter options a table holds beside its filter text.
#pragma once

// The filter options are the dataset's set of foCaseInsensitive and
// foNoPartialCompare (bits 0 and 1 when stored as a number).
#include "engine/dataset/db_types.h"
