/*
 * Converts one 768-byte field descriptor to and from TFieldDescriptor, and checks field and index
 * names. Names, limits and expressions are counted strings held in fixed slots at the offsets
 * below. Decoding rebuilds the physical size from the type and size instead of trusting the stored
 * bytes. Encoding zero-fills the whole descriptor before writing the fields.
 */
#include "engine/files/field_descriptor.h"

#include <cstring>

#include "engine/core/byte_order.h"
#include "engine/files/counted_string.h"

namespace cairn {
namespace {

enum : int {
  kOffFieldNo = 0,
  kOffFieldName = 2,
  // Each slot is one length byte plus the text: 31 = 1 + 30 for names, 51 = 1 + 50 for limit
  // texts.
  kFieldNameSlot = 31,
  kOffFieldType = 84,
  kOffSubType = 85,
  kOffSize = 86,
  kOffDecimals = 87,
  kOffPhysSize = 88,
  kOffPhysDecimals = 89,
  kOffOffset = 90,
  kOffRequired = 92,
  kOffMinValue = 94,
  kOffMaxValue = 145,
  kOffDefaultValue = 196,
  kLimitSlot = 51,
  kOffExpression = 247,
  kExpressionSlot = 257,
};

}  // namespace

TFieldDescriptor DecodeFieldDescriptor(const uint8_t* b) {
  TFieldDescriptor f;
  f.FieldNo = LoadI16(b + kOffFieldNo);
  f.FieldName = LoadCountedString(b + kOffFieldName, kFieldNameSlot);
  f.FieldType = b[kOffFieldType];
  f.SubType = b[kOffSubType];
  f.Size = b[kOffSize];
  f.Decimals = b[kOffDecimals];
  // The stored bytes at kOffPhysSize and kOffPhysDecimals are not read; for example, a string
  // field of Size 20 always decodes with PhysSize 21.
  f.PhysSize = static_cast<uint8_t>(PhysicalSize(f.FieldType, f.Size));
  f.PhysDecimals = f.Decimals;
  f.Offset = LoadU16(b + kOffOffset);
  f.Required = b[kOffRequired];
  f.MinValue = LoadCountedString(b + kOffMinValue, kLimitSlot);
  f.MaxValue = LoadCountedString(b + kOffMaxValue, kLimitSlot);
  f.DefaultValue = LoadCountedString(b + kOffDefaultValue, kLimitSlot);
  f.Expression = LoadCountedString(b + kOffExpression, kExpressionSlot);
  return f;
}

void EncodeFieldDescriptor(const TFieldDescriptor& f, uint8_t* b) {
  // Bytes outside the listed fields, including the runtime slot, are always written as zeros.
  std::memset(b, 0, kFieldDescriptorSize);
  StoreI16(b + kOffFieldNo, f.FieldNo);
  StoreCountedString(b + kOffFieldName, kFieldNameSlot, f.FieldName);
  b[kOffFieldType] = f.FieldType;
  b[kOffSubType] = f.SubType;
  b[kOffSize] = f.Size;
  b[kOffDecimals] = f.Decimals;
  b[kOffPhysSize] = f.PhysSize;
  b[kOffPhysDecimals] = f.PhysDecimals;
  StoreU16(b + kOffOffset, f.Offset);
  b[kOffRequired] = f.Required;
  StoreCountedString(b + kOffMinValue, kLimitSlot, f.MinValue);
  StoreCountedString(b + kOffMaxValue, kLimitSlot, f.MaxValue);
  StoreCountedString(b + kOffDefaultValue, kLimitSlot, f.DefaultValue);
  StoreCountedString(b + kOffExpression, kExpressionSlot, f.Expression);
}

bool IsValidName(const std::string& name) {
  // An empty name fails, and so does a 31-character one.
  if (name.empty() || name.size() > kMaxFieldNameLength) return false;
  // Taken as unsigned so that bytes above 127 compare as 129 to 254 rather than as negative char
  // values.
  auto first = static_cast<uint8_t>(name[0]);
  return (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') ||
         (first >= 129 && first <= 254);
}

}  // namespace cairn
