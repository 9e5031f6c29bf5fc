/*
 * Turns filter literals, held as a text, a 64-bit integer or a double in a TFilterValue, into the
 * byte form of the field they are compared with. ConvertFilterConstant picks the target by field
 * type and reads the value through small helpers. Those helpers raise the runtime's conversion
 * message or "Constant out of range", and the result is written with the byte-order stores into a
 * zero-filled buffer from Constant. FilterStringConstant also serves the case and partial compare
 * nodes, and FilterValueText gives the text a number takes against a string field.
 */
#include "engine/filter/filter_constant.h"

#include <cmath>
#include <cstdio>

#include "engine/core/byte_order.h"
#include "engine/core/date_time.h"
#include "engine/core/exception.h"
#include "engine/core/text.h"
#include "engine/core/text_convert.h"
#include "engine/core/utf8.h"
#include "engine/files/bcd.h"
#include "engine/files/field_types.h"

namespace cairn {
namespace {

[[noreturn]] void OutOfRange() {
  throw EDatabaseError("Constant out of range");
}

// Null when the value holds no text, so callers branch between parsing and numeric reading with
// one test.
const std::string* TextOf(const TFilterValue& value) {
  return std::get_if<std::string>(&value);
}

// A number that is not a text, as a double.
double NumberOf(const TFilterValue& value) {
  if (const auto* i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
  // A value that is neither text nor int64_t must hold a double here; std::get throws
  // std::bad_variant_access otherwise.
  return std::get<double>(value);
}

// A double rounded to the nearest integer (ties to even, as the runtime's
// variant conversion rounds); out of range when it fits no 64-bit integer.
int64_t RoundedInteger(double v) {
  // 9.2e18 stays just under 2^63 (about 9.223e18), so the cast below cannot overflow; NaN and
  // infinities are refused the same way.
  if (!std::isfinite(v) || std::fabs(v) >= 9.2e18) OutOfRange();
  // Under the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int64_t>(std::nearbyint(v));
}

// The runtime reads integer texts as 32-bit values; larger texts are not
// valid integers. Numbers are range-checked by the caller.
int64_t IntegerOf(const TFilterValue& value) {
  if (const std::string* text = TextOf(value)) {
    int64_t v = TextToInteger(*text);
    // For example, "3000000000" parses but is above INT32_MAX, so it is reported as no integer
    // rather than out of range.
    if (v < INT32_MIN || v > INT32_MAX) {
      throw EConvertError("'" + *text + "' is not a valid integer value");
    }
    return v;
  }
  if (const auto* i = std::get_if<int64_t>(&value)) return *i;
  // A double such as 2.5 becomes 2 here, before the caller's range check.
  return RoundedInteger(std::get<double>(value));
}

int64_t IntegerInRange(const TFilterValue& value, int64_t low, int64_t high) {
  int64_t v = IntegerOf(value);
  // Rounding comes first, so for a small-int field 32767.4 yields 32767 while 32767.6 rounds to
  // 32768 and is refused.
  if (v < low || v > high) OutOfRange();
  return v;
}

bool BooleanOf(const TFilterValue& value) {
  const std::string* text = TextOf(value);
  // Any nonzero number, 0.1 included, is true.
  if (text == nullptr) return NumberOf(value) != 0;
  std::string s = Trim(*text);
  if (EqualsIgnoreCase(s, "TRUE")) return true;
  if (EqualsIgnoreCase(s, "FALSE")) return false;
  // Other texts must be integers after trimming: " 5 " is true, "0" false.
  try {
    return TextToInteger(s) != 0;
  } catch (const EConvertError&) {
    // The message quotes the untrimmed text.
    throw EConvertError("'" + *text + "' is not a valid boolean value");
  }
}

// 1/10,000 units of a currency amount.
int64_t CurrencyOf(const TFilterValue& value, const TFormatSettings& settings) {
  if (const std::string* text = TextOf(value)) return TextToCurrency(*text, settings);
  if (const auto* i = std::get_if<int64_t>(&value)) {
    // Checked before multiplying so the product cannot overflow; 1 becomes 10000.
    if (*i > INT64_MAX / 10000 || *i < INT64_MIN / 10000) OutOfRange();
    return *i * 10000;
  }
  // A double 1.23456 gives 12345.6, which rounds to 12346.
  return RoundedInteger(std::get<double>(value) * 10000.0);
}

// Splits a runtime date-time (days since 30 December 1899, time as the
// fraction) into a day number and milliseconds.
void SplitRuntimeDateTime(double v, int32_t* day_number, int32_t* milliseconds) {
  // The 1e9-day bound keeps the truncated day count well inside int32_t before the cast.
  if (!std::isfinite(v) || std::fabs(v) > 1e9) OutOfRange();
  double days = std::trunc(v);
  // The fraction is taken as absolute, so -1.25 gives day -1 and 0.25 * 86,400,000 = 21,600,000
  // ms; the modulo turns a fraction that rounds to a whole day back into 0 ms.
  double fraction = std::fabs(v - days);
  *day_number = static_cast<int32_t>(days) + kDateDelta;
  *milliseconds =
      static_cast<int32_t>(std::llround(fraction * kMillisecondsPerDay) % kMillisecondsPerDay);
}

// Every constant starts as `size` zero bytes; string constants rely on this for their terminating
// zero and BCD constants for their unused trailing bytes.
TFilterConstant Constant(uint8_t type, size_t size) {
  TFilterConstant c;
  c.DataType = type;
  c.Data.assign(size, 0);
  return c;
}

}  // namespace

TFilterConstant FilterStringConstant(std::string_view text) {
  // A character that would straddle the byte limit is dropped whole.
  std::string_view kept = text.substr(0, Utf8CutLength(text, kMaxFilterStringLength));
  // The extra byte stays at its zero fill as the terminator.
  TFilterConstant c = Constant(TypeString, kept.size() + 1);
  std::copy(kept.begin(), kept.end(), c.Data.begin());
  return c;
}

std::string FilterValueText(const TFilterValue& value, const TFormatSettings& settings) {
  if (const std::string* text = TextOf(value)) return *text;
  if (const auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) {
    char digits[64];
    // At most 15 significant digits: 0.1 prints as 0.1 and 1e20 as 1e+20. Only the point is
    // localised, with no thousands separators.
    std::snprintf(digits, sizeof digits, "%.15g", *d);
    std::string text = digits;
    for (char& c : text) {
      if (c == '.') c = settings.decimal_separator;
    }
    return text;
  }
  // Any other alternative of the variant yields an empty text.
  return {};
}

TFilterConstant ConvertFilterConstant(const TFilterField& field, const TFilterValue& value,
                                      const TFormatSettings& settings) {
  // Null for a number; each case below then reads it numerically instead of parsing it.
  const std::string* text = TextOf(value);
  switch (field.FieldType) {
    case TypeString:
      // A number compared with a string field becomes its decimal text; 12.5 with a comma
      // separator gives "12,5".
      return FilterStringConstant(FilterValueText(value, settings));
    case TypeSmallInt: {
      TFilterConstant c = Constant(TypeSmallInt, 2);
      StoreI16(c.Data.data(), static_cast<int16_t>(IntegerInRange(value, -32768, 32767)));
      return c;
    }
    case TypeInteger:
    case TypeLongWord: {
      // A long word is surfaced as an integer field and gets an integer
      // constant; the record test pairs no such constant with it.
      TFilterConstant c = Constant(TypeInteger, 4);
      // Long word shares the 32-bit signed range, so 3000000000 against a long-word field is out
      // of range.
      StoreI32(c.Data.data(), static_cast<int32_t>(IntegerInRange(value, INT32_MIN, INT32_MAX)));
      return c;
    }
    case TypeWord: {
      TFilterConstant c = Constant(TypeWord, 2);
      StoreU16(c.Data.data(), static_cast<uint16_t>(IntegerInRange(value, 0, 65535)));
      return c;
    }
    case TypeBoolean: {
      TFilterConstant c = Constant(TypeBoolean, 2);
      // Stores 1 for true, while a standalone boolean test uses kFilterTrue; booleans compare only
      // as zero versus nonzero, so both match.
      StoreU16(c.Data.data(), BooleanOf(value) ? 1 : 0);
      return c;
    }
    case TypeFloat: {
      TFilterConstant c = Constant(TypeFloat, 8);
      // Texts use the settings' decimal separator; numbers are stored as they are.
      StoreDouble(c.Data.data(), text ? TextToFloat(*text, settings) : NumberOf(value));
      return c;
    }
    case TypeBCD: {
      int64_t stored = 0;
      // The value passes through 1/10,000 units first, so a double keeps at most four decimals
      // before EncodeBcd fits it to the field's Decimals; a failed encoding is out of range.
      if (!EncodeBcd(CurrencyOf(value, settings), field.Decimals, &stored)) OutOfRange();
      TFilterConstant c = Constant(TypeBCD, kFilterBcdSize);
      StoreI64(c.Data.data(), stored);
      return c;
    }
    case TypeDate: {
      int32_t day_number = 0;
      int32_t milliseconds = 0;
      if (text) {
        day_number = TextToDate(*text, settings);
      } else {
        // The milliseconds are dropped; a date constant keeps only the day number.
        SplitRuntimeDateTime(NumberOf(value), &day_number, &milliseconds);
      }
      TFilterConstant c = Constant(TypeDate, 4);
      StoreI32(c.Data.data(), day_number);
      return c;
    }
    case TypeTime: {
      int32_t day_number = 0;
      int32_t milliseconds = 0;
      if (text) {
        milliseconds = TextToTime(*text, settings);
      } else {
        // The day part is dropped; only the time of day is stored.
        SplitRuntimeDateTime(NumberOf(value), &day_number, &milliseconds);
      }
      TFilterConstant c = Constant(TypeTime, 4);
      StoreI32(c.Data.data(), milliseconds);
      return c;
    }
    case TypeTimeStamp: {
      double stamp = 0;
      if (text) {
        stamp = TextToDateTime(*text, settings);
      } else {
        int32_t day_number = 0;
        int32_t milliseconds = 0;
        SplitRuntimeDateTime(NumberOf(value), &day_number, &milliseconds);
        // Day and milliseconds are joined again in the timestamp's own form.
        stamp = ToTimeStamp(day_number, milliseconds);
      }
      TFilterConstant c = Constant(TypeTimeStamp, 8);
      StoreDouble(c.Data.data(), stamp);
      return c;
    }
    default:
      throw EDatabaseError("Field '" + field.Name + "' cannot be used in a filter expression");
  }
}

}  // namespace cairn
