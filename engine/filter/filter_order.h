// How a relational operator of a filter judges two values of one type. The
// comparison operators themselves give the filter's rule, NaN included: a
// NaN is unequal to everything and neither less nor greater. The general
// evaluation and the compiled record test share it.
#pragma once

#include "engine/filter/filter_buffer.h"

namespace cairn {

// Whether `op` holds between `a` and `b`; false for an operator that is not
// relational.
template <typename T>
bool FilterHolds(TFilterOperator op, T a, T b) {
  switch (op) {
    case TFilterOperator::kEqual:
      return a == b;
    case TFilterOperator::kNotEqual:
      return a != b;
    case TFilterOperator::kGreater:
      return a > b;
    case TFilterOperator::kLess:
      return a < b;
    case TFilterOperator::kGreaterOrEqual:
      return a >= b;
    case TFilterOperator::kLessOrEqual:
      return a <= b;
    default:
      return false;
  }
}

}  // namespace cairn
