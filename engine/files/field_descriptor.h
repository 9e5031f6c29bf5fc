// The 768-byte field descriptors that follow the data header.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/files/field_types.h"

namespace cairn {

inline constexpr int kFieldDescriptorSize = 768;
inline constexpr int kMaxFieldNameLength = 30;
inline constexpr int kMaxLimitTextLength = 50;

// Where records start in a data file with `field_count` fields.
inline constexpr int64_t DataAreaOffset(int field_count) {
  return 127 + int64_t{kFieldDescriptorSize} * field_count;
}

// First record offset of a field and of the auto-increment field's value.
inline constexpr int kFirstFieldOffset = 9;
inline constexpr int kRecordIDOffset = 5;

struct TFieldDescriptor {
  int16_t FieldNo = 0;
  std::string FieldName;
  uint8_t FieldType = 0;
  uint8_t SubType = 0;
  uint8_t Size = 0;
  uint8_t Decimals = 0;
  uint8_t PhysSize = 0;
  uint8_t PhysDecimals = 0;
  uint16_t Offset = 0;
  uint8_t Required = 0;
  std::string MinValue;
  std::string MaxValue;
  std::string DefaultValue;
  std::string Expression;

  bool IsAutoInc() const { return IsAutoIncrement(FieldType, SubType); }
  bool IsComputed() const { return !Expression.empty(); }
  // Whether the field occupies a flag byte and data bytes of its own.
  bool HasStorage() const { return !IsAutoInc() && !IsComputed(); }
};

// Decodes one descriptor; the runtime slot is ignored, PhysSize and
// PhysDecimals are recomputed from the type and declared size.
TFieldDescriptor DecodeFieldDescriptor(const uint8_t* bytes);
void EncodeFieldDescriptor(const TFieldDescriptor& field, uint8_t* bytes);

// Whether `name` is a valid field or index name: 1 to 30 characters, the first
// a letter (A-Z, a-z or a byte 129-254).
bool IsValidName(const std::string& name);

}  // namespace cairn
