// Values to texts as fields show them, and the runtime's date-time values
// (days since 30 December 1899, the time as a fraction) to and from the
// engine's day numbers and timestamps.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/format_settings.h"

namespace cairn {

// Up to 15 significant digits, no trailing zeros; an exponent ("1.5E20",
// "1E-5") only when the plain form would need more digits than that.
std::string FloatToText(double value, const TFormatSettings& settings);
// A fixed number of decimals, with thousand separators when `grouped`:
// "-1,234.50".
std::string FloatToFixedText(double value, int decimals, bool grouped,
                             const TFormatSettings& settings);
// A currency amount (1/10,000 units) with only the decimals it needs.
std::string CurrencyToShortText(int64_t amount, const TFormatSettings& settings);
// Milliseconds since midnight in the long time format.
std::string TimeToText(int32_t milliseconds, const TFormatSettings& settings);
// A timestamp (day number * 86,400,000 + milliseconds): the short date, and
// the long time after a blank unless the time is exactly midnight.
std::string TimeStampToText(double timestamp, const TFormatSettings& settings);

// A timestamp as the runtime counts date-times. Days before 30 December 1899
// are negative, and their time counts away from zero (-1.25 is 29 December
// 1899, 6:00).
double TimeStampToRuntime(double timestamp);
// The inverse, rounded to the millisecond; EConvertError outside the years 1
// to 9999.
double RuntimeToTimeStamp(double date_time);

}  // namespace cairn
