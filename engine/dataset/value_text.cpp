/*
 * Turns numbers, currency amounts, times and timestamps into display text under the given format
 * settings. It also converts between engine timestamps and the runtime's day-based values.
 * Timestamps are split into a day number and milliseconds by one shared helper, so the text and
 * runtime conversions agree on day boundaries.
 */
#include "engine/dataset/value_text.h"

#include <cmath>
#include <cstdio>

#include "engine/core/date_time.h"
#include "engine/core/exception.h"
#include "engine/core/text.h"
#include "engine/core/text_convert.h"

namespace cairn {
namespace {

std::string WithSeparator(std::string text, char decimal_separator) {
  for (char& c : text) {
    // Each '.' written by the formatter becomes the separator from the settings.
    if (c == '.') c = decimal_separator;
  }
  return text;
}

std::string TwoDigits(int v) {
  return (v < 10 ? "0" : "") + std::to_string(v);
}

bool StartsWithIgnoreCase(std::string_view s, size_t pos, std::string_view word) {
  // The length test runs first so that substr is never asked for more than the text holds.
  return s.size() - pos >= word.size() && EqualsIgnoreCase(s.substr(pos, word.size()), word);
}

void SplitTimeStamp(double timestamp, int32_t* day_number, int32_t* milliseconds) {
  // Flooring rather than truncating keeps the milliseconds from 0 up to a day, even for negative
  // timestamps. For example, 90,000,000 splits into day 1 and 3,600,000 ms.
  double day = std::floor(timestamp / kMillisecondsPerDay);
  *day_number = static_cast<int32_t>(day);
  *milliseconds = static_cast<int32_t>(std::llround(timestamp - day * kMillisecondsPerDay));
}

}  // namespace

std::string FloatToText(double value, const TFormatSettings& settings) {
  // Zero, and negative zero too, is returned as plain "0" before formatting.
  if (value == 0) return "0";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.15G", value);
  std::string text = buffer;
  size_t e = text.find('E');
  if (e == std::string::npos) return WithSeparator(text, settings.decimal_separator);
  // "1.5E+20" -> "1.5E20", "1E-05" -> "1E-5".
  std::string mantissa = text.substr(0, e);
  std::string exponent = text.substr(e + 1);
  bool negative = !exponent.empty() && exponent[0] == '-';
  // Leading signs and zeros are skipped: "+20" becomes "20" and "-05" becomes "5". An exponent
  // made only of zeros becomes "0".
  size_t digits = exponent.find_first_not_of("+-0");
  exponent = digits == std::string::npos ? "0" : exponent.substr(digits);
  return WithSeparator(mantissa, settings.decimal_separator) + "E" + (negative ? "-" : "") +
         exponent;
}

std::string FloatToFixedText(double value, int decimals, bool grouped,
                             const TFormatSettings& settings) {
  char buffer[400];
  // The absolute value is formatted and the sign is added back at the end.
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(value));
  std::string digits = buffer;
  size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string text;
  for (size_t i = 0; i < whole.size(); ++i) {
    // A separator goes before each digit that has a multiple of 3 digits after it. For "1234", one
    // goes before the '2', giving "1,234".
    if (grouped && i > 0 && (whole.size() - i) % 3 == 0) text += settings.thousand_separator;
    text += whole[i];
  }
  if (point != std::string::npos) text += settings.decimal_separator + digits.substr(point + 1);
  // The minus sign is kept only if some digit is not zero, so -0.001 at 2 decimals shows "0.00".
  bool negative = value < 0 && digits.find_first_not_of("0.") != std::string::npos;
  return (negative ? "-" : "") + text;
}

std::string CurrencyToShortText(int64_t amount, const TFormatSettings& settings) {
  std::string text = CurrencyToText(amount, 4);
  // Trailing zeros are stripped only while a decimal point remains, then a bare point is dropped:
  // "12.3400" becomes "12.34" and "5.0000" becomes "5".
  while (text.back() == '0' && text.find('.') != std::string::npos)
    text.pop_back();
  if (text.back() == '.') text.pop_back();
  return WithSeparator(text, settings.decimal_separator);
}

std::string TimeToText(int32_t milliseconds, const TFormatSettings& settings) {
  const std::string& f = settings.long_time_format;
  int hour = milliseconds / 3600000;
  int minute = milliseconds / 60000 % 60;
  int second = milliseconds / 1000 % 60;
  int millis = milliseconds % 1000;
  bool twelve_hours = false;
  // The whole format is scanned first, because an AM/PM marker anywhere switches every hour field
  // to the 12-hour clock.
  for (size_t i = 0; i < f.size(); ++i) {
    if (StartsWithIgnoreCase(f, i, "AMPM") || StartsWithIgnoreCase(f, i, "AM/PM")) {
      twelve_hours = true;
    }
  }
  std::string out;
  for (size_t i = 0; i < f.size();) {
    if (StartsWithIgnoreCase(f, i, "AMPM")) {
      out += hour < 12 ? settings.time_am : settings.time_pm;
      i += 4;
      continue;
    }
    if (StartsWithIgnoreCase(f, i, "AM/PM")) {
      // The "AM/PM" marker copies its own letters from the format: "am/pm" gives "pm" in the
      // afternoon, keeping the format's case.
      out += f.substr(i, 5).substr(hour < 12 ? 0 : 3, 2);
      i += 5;
      continue;
    }
    char c = f[i];
    size_t run = 1;
    // A run of the same character picks the width. For 47,109,007 ms, "hh:nn:ss" gives "13:05:09",
    // and "h" with "AMPM" gives "1".
    while (i + run < f.size() && f[i + run] == c)
      ++run;
    char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == 'h') {
      int h = twelve_hours ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
      out += run >= 2 ? TwoDigits(h) : std::to_string(h);
    } else if (lower == 'm' || lower == 'n') {
      out += run >= 2 ? TwoDigits(minute) : std::to_string(minute);
    } else if (lower == 's') {
      out += run >= 2 ? TwoDigits(second) : std::to_string(second);
    } else if (lower == 'z') {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, run >= 3 ? "%03d" : "%d", millis);
      out += buffer;
    } else if (c == ':') {
      // Each ':' in the format becomes the separator from the settings.
      out.append(run, settings.time_separator);
    } else {
      out.append(run, c);
    }
    i += run;
  }
  return out;
}

std::string TimeStampToText(double timestamp, const TFormatSettings& settings) {
  int32_t day_number;
  int32_t milliseconds;
  SplitTimeStamp(timestamp, &day_number, &milliseconds);
  std::string text = DateToText(day_number, settings);
  // A time of exactly midnight is left out, so a pure date shows no "00:00:00".
  if (milliseconds != 0) text += " " + TimeToText(milliseconds, settings);
  return text;
}

double TimeStampToRuntime(double timestamp) {
  int32_t day_number;
  int32_t milliseconds;
  SplitTimeStamp(timestamp, &day_number, &milliseconds);
  double days = day_number - kDateDelta;
  double fraction = milliseconds / double{kMillisecondsPerDay};
  // Before the base day the fraction is subtracted. Day kDateDelta-1 at 21,600,000 ms gives -1.25,
  // not -0.75.
  return days < 0 ? days - fraction : days + fraction;
}

double RuntimeToTimeStamp(double date_time) {
  static const int32_t kLastDay = EncodeDayNumber(9999, 12, 31);
  // Non-finite and very large values are rejected before rounding, so the millisecond count cannot
  // overflow.
  if (!std::isfinite(date_time) || std::fabs(date_time) > 1e7) {
    throw EConvertError("'" + FloatToText(date_time, TFormatSettings::Fixed()) +
                        "' is not a valid date and time");
  }
  double whole = std::trunc(date_time);
  auto milliseconds = std::llround(std::fabs(date_time - whole) * kMillisecondsPerDay);
  // A fraction that rounds up to a whole day moves into the day part, away from zero. For example,
  // 1.9999999999 becomes day 2 at 0 ms.
  if (milliseconds >= kMillisecondsPerDay) {
    milliseconds -= kMillisecondsPerDay;
    whole += date_time < 0 ? -1 : 1;
  }
  double day_number = whole + kDateDelta;
  if (day_number < 1 || day_number > kLastDay) {
    throw EConvertError("'" + FloatToText(date_time, TFormatSettings::Fixed()) +
                        "' is not a valid date and time");
  }
  return day_number * kMillisecondsPerDay + static_cast<double>(milliseconds);
}

}  // namespace cairn
