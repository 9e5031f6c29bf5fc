// The filter of a locate that no index serves: every key field equal to its
// value, the equalities joined by AND from left to right.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/filter/filter_fields.h"
#include "engine/filter/filter_value.h"

namespace cairn {

struct TLocateKey {
  std::string FieldName;
  TFilterValue Value;  // null finds the records where the field is blank
};

// Writes the expression buffer for `keys` (at least one). A trailing "*" is
// never special; `case_insensitive` makes string equalities ignore case, and
// `partial_key` compares the last key's string value as a prefix. Raises as
// TFilterExpr::GetFilterData does.
std::vector<uint8_t> BuildLocateFilter(const TFilterFieldList& fields,
                                       const std::vector<TLocateKey>& keys, bool case_insensitive,
                                       bool partial_key);

}  // namespace cairn
