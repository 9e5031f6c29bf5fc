/*
 * Turns user texts into integers, floating values, fixed-point currency amounts, dates, times and
 * timestamps, and formats dates and currency amounts back to text. Date and time parsing share
 * ReadNumber, which reads at most nine digits and refuses a longer run, so no field can overflow
 * an int. Dates are matched against the day-month-year order found in the short date format, and
 * two-digit years are moved into the century window around the current year. Every failure goes
 * through Invalid, which raises EConvertError naming the text and the kind of value expected.
 */
#include "engine/core/text_convert.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/core/date_time.h"
#include "engine/core/exception.h"
#include "engine/core/text.h"

namespace cairn {
namespace {

[[noreturn]] void Invalid(std::string_view text, const char* what) {
  throw EConvertError("'" + std::string(text) + "' is not a valid " + what);
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads an unsigned decimal number at `pos`; false when there is none.
bool ReadNumber(std::string_view s, size_t* pos, int* value, int* digits) {
  size_t start = *pos;
  long v = 0;
  // Nine digits always fit in an int. When a tenth digit follows, the whole number is refused
  // rather than split, so "1234567890" gives false.
  while (*pos < s.size() && IsDigit(s[*pos]) && *pos - start < 9) {
    v = v * 10 + (s[*pos] - '0');
    ++*pos;
  }
  if (*pos < s.size() && IsDigit(s[*pos])) return false;
  *digits = static_cast<int>(*pos - start);
  *value = static_cast<int>(v);
  // *value and *digits are written even when no digit was read; callers test the return value
  // first.
  return *digits > 0;
}

// The order of day, month and year in a short date format, e.g. "MDY".
std::string DateOrder(const std::string& format) {
  // Keeps the first occurrence of each letter, ignoring case, so "dd/MM/yyyy" gives "DMY". A
  // format that lacks one of the three letters falls back to "MDY".
  std::string order;
  for (char c : format) {
    char u = c == 'd' || c == 'D'   ? 'D'
             : c == 'm' || c == 'M' ? 'M'
             : c == 'y' || c == 'Y' ? 'Y'
                                    : 0;
    if (u != 0 && order.find(u) == std::string::npos) order += u;
  }
  return order.size() == 3 ? order : "MDY";
}

// Years written with three or more digits are kept. Shorter years go into the current century,
// then move by 100 to stay within 50 years of the current year: in 2024, 80 gives 2080, which is
// above 2074, so 1980; 30 stays 2030.
int ExpandYear(int year, int digits) {
  if (digits > 2) return year;
  int current;
  int month;
  int day;
  DecodeDayNumber(LocalNow().day_number, &current, &month, &day);
  int candidate = current / 100 * 100 + year;
  if (candidate > current + 50) candidate -= 100;
  if (candidate < current - 50) candidate += 100;
  return candidate;
}

// Parses a date at the start of `s` (already trimmed); `*end` receives the
// position after it. False when no valid date is there.
bool ParseDate(std::string_view s, const TFormatSettings& settings, size_t* end,
               int32_t* day_number) {
  std::vector<int> parts;
  std::vector<int> widths;
  size_t pos = 0;
  // Reads up to three numbers joined by the date separator. A separator is consumed only while
  // another part may follow, so in "1/2/3/4" pos stops before "/4" and the whole-text check of the
  // caller refuses it.
  while (parts.size() < 3) {
    int value;
    int digits;
    if (!ReadNumber(s, &pos, &value, &digits)) return false;
    parts.push_back(value);
    widths.push_back(digits);
    if (pos < s.size() && s[pos] == settings.date_separator && parts.size() < 3) {
      ++pos;
      continue;
    }
    break;
  }
  // A single number is never a date.
  if (parts.size() < 2) return false;
  std::string order = DateOrder(settings.short_date_format);
  int year = 0;
  int month = 0;
  int day = 0;
  int year_digits = 4;
  if (parts.size() == 2) {
    // Without a year: the current one, and day and month in format order.
    int current_month;
    int current_day;
    DecodeDayNumber(LocalNow().day_number, &year, &current_month, &current_day);
    std::string without_year = order;
    without_year.erase(without_year.find('Y'), 1);
    // Two parts take the positions of D and M in format order: with "MDY", "3/14" is month 3, day
    // 14. DateOrder always yields three distinct letters, so the 'Y' to erase is there.
    for (size_t i = 0; i < 2; ++i)
      (without_year[i] == 'M' ? month : day) = parts[i];
  } else {
    for (size_t i = 0; i < 3; ++i) {
      if (order[i] == 'Y') {
        year = parts[i];
        year_digits = widths[i];
      } else {
        (order[i] == 'M' ? month : day) = parts[i];
      }
    }
    // Only a year that was written is expanded; the current year used for two-part dates already
    // has four digits.
    year = ExpandYear(year, year_digits);
  }
  // *end and *day_number are written only on success.
  if (!IsValidDate(year, month, day)) return false;
  *end = pos;
  *day_number = EncodeDayNumber(year, month, day);
  return true;
}

// Parses a whole time text; false when it is not one.
bool ParseTime(std::string_view text, const TFormatSettings& settings, int32_t* milliseconds) {
  std::string s = Trim(text);
  std::string_view v = s;
  int ampm = 0;  // 1 AM, 2 PM
  // Looks for the AM marker, then the PM one, at one end of the text, ignoring case. A found
  // marker is cut off and the rest is trimmed again, so "2:30 pm" becomes "2:30" with ampm 2. An
  // empty marker is skipped, since it would match any text.
  auto take_marker = [&](bool at_end) {
    for (int which = 1; which <= 2; ++which) {
      const std::string& marker = which == 1 ? settings.time_am : settings.time_pm;
      if (marker.empty() || v.size() < marker.size()) continue;
      std::string_view piece =
          at_end ? v.substr(v.size() - marker.size()) : v.substr(0, marker.size());
      if (EqualsIgnoreCase(piece, marker)) {
        ampm = which;
        v = at_end ? v.substr(0, v.size() - marker.size()) : v.substr(marker.size());
        s = Trim(v);
        v = s;
        return;
      }
    }
  };
  // A trailing marker is tried first; a leading one only when none trails.
  take_marker(true);
  if (ampm == 0) take_marker(false);
  int fields[3] = {0, 0, 0};
  int millis = 0;
  size_t pos = 0;
  int count = 0;
  while (count < 3) {
    int digits;
    if (!ReadNumber(v, &pos, &fields[count], &digits)) return false;
    ++count;
    if (pos < v.size() && v[pos] == settings.time_separator && count < 3) {
      ++pos;
      continue;
    }
    break;
  }
  // Fractional seconds need all three fields and accept '.' or the decimal separator. One or two
  // digits are scaled to milliseconds, so ".5" gives 500 and ".05" gives 50.
  if (count == 3 && pos < v.size() && (v[pos] == '.' || v[pos] == settings.decimal_separator)) {
    ++pos;
    int digits;
    if (!ReadNumber(v, &pos, &millis, &digits) || digits > 3) return false;
    for (int i = digits; i < 3; ++i)
      millis *= 10;
  }
  if (pos != v.size()) return false;
  // A bare number such as "7" is a time only with an AM or PM marker.
  if (count == 1 && ampm == 0) return false;
  int hour = fields[0];
  if (ampm != 0) {
    if (hour < 1 || hour > 12) return false;
    // 12 AM becomes hour 0 and 12 PM hour 12: 12 % 12 is 0, plus 12 for PM; 1 PM gives 13.
    hour = hour % 12 + (ampm == 2 ? 12 : 0);
  }
  if (hour > 23 || fields[1] > 59 || fields[2] > 59) return false;
  *milliseconds = ((hour * 60 + fields[1]) * 60 + fields[2]) * 1000 + millis;
  return true;
}

}  // namespace

// Accepts an optional sign, then "$" or "0x" for hexadecimal, then digits only, with no grouping.
// The magnitude is gathered in uint64_t and may reach INT64_MAX + 1 only for a negative value, so
// "-9223372036854775808" gives INT64_MIN while the same digits without the sign are refused.
int64_t TextToInteger(std::string_view text) {
  std::string s = Trim(text);
  size_t pos = 0;
  bool negative = false;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
  int base = 10;
  if (pos < s.size() && s[pos] == '$') {
    base = 16;
    ++pos;
  } else if (pos + 1 < s.size() && s[pos] == '0' && (s[pos + 1] == 'x' || s[pos + 1] == 'X')) {
    base = 16;
    pos += 2;
  }
  if (pos >= s.size()) Invalid(text, "integer value");
  uint64_t value = 0;
  for (; pos < s.size(); ++pos) {
    char c = s[pos];
    int digit = IsDigit(c)                           ? c - '0'
                : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
    if (digit < 0) Invalid(text, "integer value");
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (value > uint64_t{INT64_MAX} + 1) Invalid(text, "integer value");
  }
  if (!negative && value > uint64_t{INT64_MAX}) Invalid(text, "integer value");
  // 0 - value is computed in uint64_t, so a magnitude of 2^63 becomes INT64_MIN without signed
  // overflow.
  return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

// Rewrites the text with '.' for the decimal separator and refuses any byte other than digits,
// signs and 'e' or 'E' before strtod sees it, so hexadecimal forms, "inf" and "nan" never reach
// strtod. With ',' as the separator, "1,5" becomes "1.5".
double TextToFloat(std::string_view text, const TFormatSettings& settings) {
  std::string s = Trim(text);
  if (s.empty()) Invalid(text, "floating point value");
  std::string normal;
  for (char c : s) {
    if (c == settings.decimal_separator) {
      normal += '.';
    } else if (IsDigit(c) || c == '+' || c == '-' || c == 'e' || c == 'E') {
      normal += c;
    } else {
      Invalid(text, "floating point value");
    }
  }
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(normal.c_str(), &end);
  // strtod must consume the whole rewritten text. A lone "." and infinite results, such as
  // "1e999", are refused.
  if (end != normal.c_str() + normal.size() || normal == "." || !std::isfinite(value)) {
    Invalid(text, "floating point value");
  }
  return value;
}

// Reads the amount in units of 1/10,000 as an exact integer. Decimals past the fourth are dropped,
// except the fifth, which rounds the magnitude up when it is 5 or more: "1.23456" gives 12346 and
// "-0.00005" gives -1.
int64_t TextToCurrency(std::string_view text, const TFormatSettings& settings) {
  std::string s = Trim(text);
  size_t pos = 0;
  bool negative = false;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
  // Exact decimal reading: no rounding surprises from binary floating point.
  constexpr uint64_t kLimit = uint64_t{INT64_MAX};
  uint64_t units = 0;
  int decimals = -1;
  int digits = 0;
  int round_digit = -1;
  for (; pos < s.size(); ++pos) {
    char c = s[pos];
    if (c == settings.decimal_separator && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (!IsDigit(c)) break;
    ++digits;
    if (decimals == 4) {
      if (round_digit < 0) round_digit = c - '0';
      continue;
    }
    // Checked before each step, so units * 10 + digit never exceeds INT64_MAX.
    if (units > (kLimit - static_cast<uint64_t>(c - '0')) / 10)
      Invalid(text, "floating point value");
    units = units * 10 + static_cast<uint64_t>(c - '0');
    if (decimals >= 0) ++decimals;
  }
  // An exponent after the digits sends the whole text through TextToFloat. The value is scaled by
  // 10,000 and rounded half away from zero, and the 9.2e18 limit keeps it below INT64_MAX.
  if (pos < s.size() && (s[pos] == 'e' || s[pos] == 'E')) {
    // Exponent form: fall back to binary floating point and round.
    long double value = TextToFloat(text, settings);
    long double scaled = std::round(value * 10000.0L);
    if (std::fabs(scaled) > 9.2e18L) Invalid(text, "floating point value");
    return static_cast<int64_t>(scaled);
  }
  // Any other leftover character, or no digit at all (as in "" or "."), is refused.
  if (pos != s.size() || digits == 0) Invalid(text, "floating point value");
  // Fills in the missing decimals: "12.5" has units 125 with one decimal, and three
  // multiplications give 125000.
  for (int d = decimals < 0 ? 0 : decimals; d < 4; ++d) {
    if (units > kLimit / 10) Invalid(text, "floating point value");
    units *= 10;
  }
  if (round_digit >= 5) {
    if (units == kLimit) Invalid(text, "floating point value");
    units += 1;
  }
  // units is at most INT64_MAX here, so the negation cannot overflow.
  return negative ? -static_cast<int64_t>(units) : static_cast<int64_t>(units);
}

int32_t TextToDate(std::string_view text, const TFormatSettings& settings) {
  std::string s = Trim(text);
  size_t end = 0;
  int32_t day_number = 0;
  // The date must fill the whole trimmed text.
  if (!ParseDate(s, settings, &end, &day_number) || end != s.size()) Invalid(text, "date");
  return day_number;
}

int32_t TextToTime(std::string_view text, const TFormatSettings& settings) {
  int32_t milliseconds = 0;
  if (!ParseTime(text, settings, &milliseconds)) Invalid(text, "time");
  return milliseconds;
}

double TextToDateTime(std::string_view text, const TFormatSettings& settings) {
  std::string s = Trim(text);
  size_t end = 0;
  int32_t day_number = 0;
  int32_t milliseconds = 0;
  // When a date is found but the rest is not a time, the text is refused; it is not retried as a
  // time alone.
  if (ParseDate(s, settings, &end, &day_number)) {
    std::string rest = Trim(std::string_view(s).substr(end));
    if (rest.empty()) return ToTimeStamp(day_number, 0);
    // Only the character right after the date must be a space; ParseTime trims the rest and reads
    // it itself.
    if (end < s.size() && s[end] == ' ' && ParseTime(rest, settings, &milliseconds)) {
      return ToTimeStamp(day_number, milliseconds);
    }
  } else if (ParseTime(s, settings, &milliseconds)) {
    return ToTimeStamp(kDateDelta, milliseconds);
  }
  Invalid(text, "date and time");
}

bool TextToBoolean(std::string_view text) {
  // Neither trimmed nor abbreviated: " TRUE" and "T" are refused.
  if (EqualsIgnoreCase(text, "TRUE")) return true;
  if (EqualsIgnoreCase(text, "FALSE")) return false;
  Invalid(text, "boolean value");
}

// Walks the short date format in runs of equal characters. A single M or d gives one or two
// digits, a doubled one always two; a run of one or two y gives the year modulo 100, a longer run
// the full year. Each '/' becomes the date separator, and other characters are copied. With
// "dd/MM/yy" and '.', 5 March 2024 gives "05.03.24".
std::string DateToText(int32_t day_number, const TFormatSettings& settings) {
  int year;
  int month;
  int day;
  DecodeDayNumber(day_number, &year, &month, &day);
  std::string out;
  const std::string& f = settings.short_date_format;
  for (size_t i = 0; i < f.size();) {
    char c = f[i];
    size_t run = 1;
    while (i + run < f.size() && f[i + run] == c)
      ++run;
    auto two = [](int v) {
      std::string digits = std::to_string(v);
      if (v < 10) digits.insert(digits.begin(), '0');
      return digits;
    };
    if (c == 'M' || c == 'm') {
      out += run >= 2 ? two(month) : std::to_string(month);
    } else if (c == 'd' || c == 'D') {
      out += run >= 2 ? two(day) : std::to_string(day);
    } else if (c == 'y' || c == 'Y') {
      out += run <= 2 ? two(year % 100) : std::to_string(year);
    } else if (c == '/') {
      out.append(run, settings.date_separator);
    } else {
      out.append(run, c);
    }
    i += run;
  }
  return out;
}

// Formats an amount in units of 1/10,000. The magnitude is taken in unsigned arithmetic, so
// INT64_MIN causes no overflow. Padding to at least five digits keeps one whole digit: 5 becomes
// "00005", split into "0" and "0005". Fewer than four decimals cut the fraction without rounding,
// so 12345 with 2 decimals gives "1.23"; more than four append zeros.
std::string CurrencyToText(int64_t amount, int decimals) {
  bool negative = amount < 0;
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  std::string digits = std::to_string(magnitude);
  while (digits.size() < 5)
    digits.insert(digits.begin(), '0');
  std::string whole = digits.substr(0, digits.size() - 4);
  std::string fraction = digits.substr(digits.size() - 4);
  if (decimals < 4) {
    fraction.resize(static_cast<size_t>(decimals < 0 ? 0 : decimals));
  } else {
    fraction.append(static_cast<size_t>(decimals - 4), '0');
  }
  std::string text = (negative ? "-" : "") + whole;
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

}  // namespace cairn
