// Texts to values, with the runtime's conversion errors ("'x' is not a valid
// integer value" and so on) raised as EConvertError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/format_settings.h"

namespace cairn {

// Blanks around the number are allowed; "$" introduces a hexadecimal number.
int64_t TextToInteger(std::string_view text);
double TextToFloat(std::string_view text, const TFormatSettings& settings);
// A fixed-point amount with 4 decimals (1/10,000 units), rounded half away
// from zero.
int64_t TextToCurrency(std::string_view text, const TFormatSettings& settings);
// A date in the order of the short date format; returns its day number.
int32_t TextToDate(std::string_view text, const TFormatSettings& settings);
// A time "h[:mm[:ss[.zzz]]] [AM|PM]"; returns milliseconds since midnight.
int32_t TextToTime(std::string_view text, const TFormatSettings& settings);
// A date, optionally followed by a time, or a time alone (day 0 of the
// runtime, 30 December 1899); returns day number * 86,400,000 + milliseconds.
double TextToDateTime(std::string_view text, const TFormatSettings& settings);
// "TRUE" or "FALSE", ignoring case.
bool TextToBoolean(std::string_view text);

// Values to texts in the given formats (short date, long time without AM/PM
// when the format has none).
std::string DateToText(int32_t day_number, const TFormatSettings& settings);
std::string CurrencyToText(int64_t amount, int decimals);

}  // namespace cairn
