// Constants of a filter text converted, once, to the storage form of the
// field they are compared with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/format_settings.h"
#include "engine/filter/filter_fields.h"
#include "engine/filter/filter_value.h"

namespace cairn {

struct TFilterConstant {
  // A field type code (TypeString, TypeSmallInt, ...).
  uint8_t DataType = 0;
  std::vector<uint8_t> Data;
};

// Characters a string constant keeps before its terminating zero.
inline constexpr size_t kMaxFilterStringLength = 255;
// Data bytes of a BCD constant: the stored 8 bytes, then 10 that carry nothing.
inline constexpr size_t kFilterBcdSize = 18;
// Data of the constant that a boolean field standing alone is compared with.
inline constexpr uint16_t kFilterTrue = 0xFFFF;

// A string constant: the text cut on a whole character to at most
// kMaxFilterStringLength bytes, and a zero byte.
TFilterConstant FilterStringConstant(std::string_view text);

// The text a value stands for: a literal's own text, a number in decimal.
std::string FilterValueText(const TFilterValue& value, const TFormatSettings& settings);

// Converts a non-null `value` to the constant compared with `field`. Texts
// are read with `settings`; numbers that are not texts are taken as they are
// (date, time and date-time fields read them as the runtime's date-time: days
// since 30 December 1899 with the time as a fraction). Raises EConvertError
// with the runtime's message for a text that is no value of the type,
// EDatabaseError "Constant out of range" for a value the type cannot hold, and
// "Field '%s' cannot be used in a filter expression" for a field type that has
// no constant form (memo, BLOB, bytes, ...).
TFilterConstant ConvertFilterConstant(const TFilterField& field, const TFilterValue& value,
                                      const TFormatSettings& settings);

}  // namespace cairn
