// TExprNode: one node of a parsed filter tree, before it is written into an
// expression buffer.
#pragma once

#include <cstdint>

#include "engine/filter/filter_buffer.h"
#include "engine/filter/filter_value.h"

namespace cairn {

enum class TExprNodeKind : uint8_t {
  kField = 0,
  kConst = 1,
  kOperator = 2,
};

struct TExprNode {
  TExprNodeKind Kind = TExprNodeKind::kOperator;
  // Set only by the locate operation: the string constant is compared as a
  // prefix of its own length.
  bool Partial = false;
  // kNone for fields and constants.
  TFilterOperator Operator = TFilterOperator::kNone;
  // Fields: the name. Constants: the literal's text, 1 or 0 for the true and
  // false words, null for NULL.
  TFilterValue Value;
  // Operands of an operator; NOT uses only Left.
  TExprNode* Left = nullptr;
  TExprNode* Right = nullptr;
};

}  // namespace cairn
