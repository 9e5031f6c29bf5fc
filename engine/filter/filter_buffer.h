// The expression buffer: the self-describing block of bytes a filter text is
// compiled into and a record filter is made from. All numbers little-endian.
//
//   header (10 bytes) | node area | literal area
//
// Header: version (2, always 0), total size (2), node count (2, always 0xFFFF),
// node area offset (2, always 10), literal area offset (2).
//
// A node is its class (4), its operator (4) and n 16-bit operands. Node
// offsets count from the start of the node area, literal offsets from the
// start of the literal area. The root is at node offset 0 and every node is
// written before its operands (pre-order, left subtree first), so an operand's
// offset is always greater than its parent's. Literals are appended in the
// order their nodes are written.
//
//   class     operators                   operands
//   unary     is-blank, is-not-blank, NOT operand node
//   binary    = <> > < >= <= AND OR       left node, right node
//   compare   = <>                        case flag, partial length,
//                                         field node, constant node
//   field     13                          field number, name literal
//                                         (zero-terminated)
//   constant  14                          data type, data size, data literal
#pragma once

#include <cstddef>
#include <cstdint>

namespace cairn {

enum class TFilterNodeClass : uint32_t {
  kUnary = 1,
  kBinary = 2,
  kCompare = 3,
  kField = 4,
  kConstant = 5,
};

enum class TFilterOperator : uint32_t {
  kNone = 0,
  kIsBlank = 1,
  kIsNotBlank = 2,
  kEqual = 3,
  kNotEqual = 4,
  kGreater = 5,
  kLess = 6,
  kGreaterOrEqual = 7,
  kLessOrEqual = 8,
  kNot = 9,
  kAnd = 10,
  kOr = 11,
  kField = 13,
  kConstant = 14,
};

inline bool IsRelational(TFilterOperator op) {
  return op >= TFilterOperator::kEqual && op <= TFilterOperator::kLessOrEqual;
}

inline constexpr size_t kFilterHeaderSize = 10;
// The total size is a 16-bit field.
inline constexpr size_t kMaxFilterBufferSize = 65535;
inline constexpr uint16_t kFilterBufferVersion = 0;
inline constexpr uint16_t kUncountedNodes = 0xFFFF;

// A node's class and operator; its operands follow.
inline constexpr size_t kFilterNodeFixedSize = 8;
inline constexpr size_t kFilterOperandSize = 2;

// Operands of a compare node, by position.
inline constexpr int kCompareCaseOperand = 0;
inline constexpr int kComparePartialOperand = 1;
inline constexpr int kCompareFieldOperand = 2;
inline constexpr int kCompareConstantOperand = 3;

// Operands of field and constant nodes, by position.
inline constexpr int kFieldNumberOperand = 0;
inline constexpr int kFieldNameOperand = 1;
inline constexpr int kConstantTypeOperand = 0;
inline constexpr int kConstantSizeOperand = 1;
inline constexpr int kConstantDataOperand = 2;

// Number of operands a node of `node_class` carries; 0 for an unknown class.
int FilterOperandCount(uint32_t node_class);

inline size_t FilterNodeSize(uint32_t node_class) {
  return kFilterNodeFixedSize +
         kFilterOperandSize * static_cast<size_t>(FilterOperandCount(node_class));
}

struct TFilterBufferHeader {
  uint16_t Version = kFilterBufferVersion;
  uint16_t TotalSize = 0;
  uint16_t NodeCount = kUncountedNodes;
  uint16_t NodeAreaOffset = kFilterHeaderSize;
  uint16_t LiteralAreaOffset = kFilterHeaderSize;
};

void EncodeFilterBufferHeader(const TFilterBufferHeader& header, uint8_t* bytes);
TFilterBufferHeader DecodeFilterBufferHeader(const uint8_t* bytes);

// Reading and writing one node at `node` (its first byte).
uint32_t FilterNodeClassAt(const uint8_t* node);
uint32_t FilterNodeOperatorAt(const uint8_t* node);
uint16_t FilterNodeOperandAt(const uint8_t* node, int index);
void StoreFilterNodeHead(uint8_t* node, TFilterNodeClass node_class, TFilterOperator op);
void StoreFilterNodeOperand(uint8_t* node, int index, uint16_t value);

}  // namespace cairn
