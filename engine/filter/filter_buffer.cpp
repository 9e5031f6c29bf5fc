/*
 * Reads and writes the header and the node fields of an expression buffer at fixed byte offsets,
 * using the little-endian load and store helpers. Callers must pass pointers with enough bytes
 * behind them: 10 for a header, and a whole node for a node.
 */
#include "engine/filter/filter_buffer.h"

#include "engine/core/byte_order.h"

namespace cairn {
namespace {

// Five 2-byte fields, which together fill kFilterHeaderSize (10) bytes.
enum : size_t {
  kOffVersion = 0,
  kOffTotalSize = 2,
  kOffNodeCount = 4,
  kOffNodeArea = 6,
  kOffLiteralArea = 8,
};

// The class and the operator take 4 bytes each, so the operands begin at kFilterNodeFixedSize (8).
enum : size_t {
  kOffNodeClass = 0,
  kOffNodeOperator = 4,
  kOffNodeOperands = 8,
};

}  // namespace

// With these counts, FilterNodeSize gives 8 bytes plus 2 per operand, for example 16 for a compare
// node and 14 for a constant. An unknown class gives 0 operands, so its size is 8.
int FilterOperandCount(uint32_t node_class) {
  switch (static_cast<TFilterNodeClass>(node_class)) {
    case TFilterNodeClass::kUnary:
      return 1;
    case TFilterNodeClass::kBinary:
    case TFilterNodeClass::kField:
      return 2;
    case TFilterNodeClass::kConstant:
      return 3;
    case TFilterNodeClass::kCompare:
      return 4;
  }
  return 0;
}

void EncodeFilterBufferHeader(const TFilterBufferHeader& header, uint8_t* bytes) {
  StoreU16(bytes + kOffVersion, header.Version);
  StoreU16(bytes + kOffTotalSize, header.TotalSize);
  StoreU16(bytes + kOffNodeCount, header.NodeCount);
  StoreU16(bytes + kOffNodeArea, header.NodeAreaOffset);
  StoreU16(bytes + kOffLiteralArea, header.LiteralAreaOffset);
}

TFilterBufferHeader DecodeFilterBufferHeader(const uint8_t* bytes) {
  TFilterBufferHeader header;
  header.Version = LoadU16(bytes + kOffVersion);
  header.TotalSize = LoadU16(bytes + kOffTotalSize);
  header.NodeCount = LoadU16(bytes + kOffNodeCount);
  header.NodeAreaOffset = LoadU16(bytes + kOffNodeArea);
  header.LiteralAreaOffset = LoadU16(bytes + kOffLiteralArea);
  return header;
}

uint32_t FilterNodeClassAt(const uint8_t* node) {
  return LoadU32(node + kOffNodeClass);
}

uint32_t FilterNodeOperatorAt(const uint8_t* node) {
  return LoadU32(node + kOffNodeOperator);
}

uint16_t FilterNodeOperandAt(const uint8_t* node, int index) {
  // Operand i is at byte 8 + 2 * i, so a compare node's constant operand (index 3) is at byte 14.
  return LoadU16(node + kOffNodeOperands + kFilterOperandSize * static_cast<size_t>(index));
}

void StoreFilterNodeHead(uint8_t* node, TFilterNodeClass node_class, TFilterOperator op) {
  StoreU32(node + kOffNodeClass, static_cast<uint32_t>(node_class));
  StoreU32(node + kOffNodeOperator, static_cast<uint32_t>(op));
}

void StoreFilterNodeOperand(uint8_t* node, int index, uint16_t value) {
  StoreU16(node + kOffNodeOperands + kFilterOperandSize * static_cast<size_t>(index), value);
}

}  // namespace cairn
