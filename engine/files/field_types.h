// Field type codes of the data file and the rule that derives a field's
// physical size from its type and declared size.
#pragma once

#include <cstdint>
#include <string_view>

namespace cairn {

inline constexpr uint8_t TypeString = 1;
inline constexpr uint8_t TypeDate = 2;
inline constexpr uint8_t TypeBlob = 3;
inline constexpr uint8_t TypeBoolean = 4;
inline constexpr uint8_t TypeSmallInt = 5;
inline constexpr uint8_t TypeInteger = 6;
inline constexpr uint8_t TypeFloat = 7;
inline constexpr uint8_t TypeBCD = 8;
inline constexpr uint8_t TypeBytes = 9;
inline constexpr uint8_t TypeTime = 10;
inline constexpr uint8_t TypeTimeStamp = 11;
inline constexpr uint8_t TypeWord = 12;
inline constexpr uint8_t TypeLongWord = 13;
inline constexpr uint8_t TypeExtended = 14;
inline constexpr uint8_t TypeVarBytes = 15;

inline constexpr uint8_t SubMoney = 21;
inline constexpr uint8_t SubMemo = 22;
inline constexpr uint8_t SubBinary = 23;
inline constexpr uint8_t SubFormattedMemo = 24;
inline constexpr uint8_t SubOleObject = 25;
inline constexpr uint8_t SubGraphic = 26;
// An OLE object as another table format stores it; shown as a plain BLOB.
inline constexpr uint8_t SubForeignOle = 27;
inline constexpr uint8_t SubTypedBinary = 28;
inline constexpr uint8_t SubAutoInc = 29;

// Longest declared size of a string, bytes or var-bytes field.
inline constexpr int kMaxFieldSize = 250;

// Data bytes a field occupies after its flag byte.
int PhysicalSize(uint8_t field_type, int size);

inline bool IsAutoIncrement(uint8_t field_type, uint8_t sub_type) {
  return field_type == TypeInteger && sub_type == SubAutoInc;
}

}  // namespace cairn
