// TFilterNode: one node of a record filter's evaluation tree, made from a
// node of the expression buffer and bound to the table's field descriptors.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/filter/filter_buffer.h"

namespace cairn {

// A constant's data or a field's stored bytes. A string constant of 255
// characters and its terminating zero take 256 bytes, so the area and the
// size are one byte wider than a stored field ever needs.
inline constexpr size_t kFilterValueSize = 256;

// Index-use levels, set by ComputeFilterLevels.
inline constexpr uint8_t kLevelIndexed = 0;  // the node's set comes from indexes alone
inline constexpr uint8_t kLevelMixed = 1;    // AND: one operand from indexes, one by reading
inline constexpr uint8_t kLevelScan = 2;     // records are read and tested

struct TFilterNode {
  TFilterNodeClass NodeClass = TFilterNodeClass::kUnary;
  TFilterOperator Operator = TFilterOperator::kNone;
  uint8_t Level = kLevelScan;

  // Field nodes: the name from the buffer and the descriptor it names.
  std::string FieldName;
  int FieldNo = 0;
  // Field nodes: the field's type code; constant nodes: the data type.
  uint8_t Type = 0;
  // Field nodes: PhysSize; constant nodes: the data size.
  uint16_t Size = 0;
  // Field nodes: PhysDecimals.
  uint8_t Decimals = 0;

  // Constant nodes: the data (zero-filled past Size) and the null mark (the
  // empty string constant is null).
  std::array<uint8_t, kFilterValueSize> Value{};
  bool IsNull = false;

  // Compare nodes.
  uint8_t PartialLength = 0;
  bool CaseInsensitive = false;

  std::unique_ptr<TFilterNode> Left;
  std::unique_ptr<TFilterNode> Right;

  bool IsLeaf() const {
    return NodeClass == TFilterNodeClass::kField || NodeClass == TFilterNodeClass::kConstant;
  }
  // A deep copy, operands included.
  std::unique_ptr<TFilterNode> Clone() const;
};

}  // namespace cairn
