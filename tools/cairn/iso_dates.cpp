/*
 * Converts between the engine's day numbers, milliseconds since midnight and timestamps and the
 * tool's fixed ISO text forms, leaving the calendar arithmetic to the engine's date functions.
 * Parsing is strict about field widths and separators and returns nullopt rather than raising. A
 * timestamp is split into its day and time of day, and each part goes through the date or time
 * routine.
 */
#include "tools/cairn/iso_dates.h"

#include <cmath>
#include <cstdio>

#include "engine/core/date_time.h"

namespace cairn::tool {
namespace {

// Reads exactly `width` digits at `pos`.
bool Digits(const std::string& s, size_t pos, size_t width, int* value) {
  // A field that would run past the end fails instead of reading fewer digits.
  if (pos + width > s.size()) return false;
  int v = 0;
  for (size_t i = pos; i < pos + width; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *value = v;
  return true;
}

}  // namespace

std::string FormatIsoDate(int32_t day_number) {
  int year;
  int month;
  int day;
  DecodeDayNumber(day_number, &year, &month, &day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::string FormatIsoTime(int32_t milliseconds) {
  int ms = milliseconds % 1000;
  int seconds = milliseconds / 1000;
  char text[40];
  // Hours are not wrapped at 24: 90,061,001 ms prints as "25:01:01.001".
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", seconds / 3600, seconds / 60 % 60,
                seconds % 60, ms);
  return text;
}

std::string FormatIsoTimeStamp(double value) {
  // Flooring keeps the time of day non-negative for days before day zero. llround can still
  // produce a full day: 86,399,999.6 ms into a day rounds to 86,400,000, and the carry below turns
  // that into the next day at 00:00:00.000.
  double day = std::floor(value / kMillisecondsPerDay);
  auto milliseconds = static_cast<int32_t>(std::llround(value - day * kMillisecondsPerDay));
  if (milliseconds >= kMillisecondsPerDay) {
    day += 1;
    milliseconds -= kMillisecondsPerDay;
  }
  return FormatIsoDate(static_cast<int32_t>(day)) + "T" + FormatIsoTime(milliseconds);
}

std::optional<int32_t> ParseIsoDate(const std::string& text) {
  int year;
  int month;
  int day;
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !Digits(text, 0, 4, &year) ||
      !Digits(text, 5, 2, &month) || !Digits(text, 8, 2, &day) || !IsValidDate(year, month, day)) {
    return std::nullopt;
  }
  return EncodeDayNumber(year, month, day);
}

std::optional<int32_t> ParseIsoTime(const std::string& text) {
  int hours;
  int minutes;
  int seconds = 0;
  int ms = 0;
  if (text.size() < 5 || text[2] != ':' || !Digits(text, 0, 2, &hours) ||
      !Digits(text, 3, 2, &minutes)) {
    return std::nullopt;
  }
  if (text.size() > 5) {
    if (text[5] != ':' || !Digits(text, 6, 2, &seconds)) return std::nullopt;
    if (text.size() > 8) {
      // After the seconds, only a "." followed by exactly three digits is accepted, making the
      // text 12 characters long.
      if (text.size() != 12 || text[8] != '.' || !Digits(text, 9, 3, &ms)) return std::nullopt;
    }
  }
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  return ((hours * 60 + minutes) * 60 + seconds) * 1000 + ms;
}

std::optional<double> ParseIsoTimeStamp(const std::string& text) {
  std::optional<int32_t> day = ParseIsoDate(text.substr(0, 10));
  if (!day) return std::nullopt;
  int32_t milliseconds = 0;
  if (text.size() > 10) {
    if (text[10] != 'T' && text[10] != ' ') return std::nullopt;
    std::optional<int32_t> time = ParseIsoTime(text.substr(11));
    if (!time) return std::nullopt;
    milliseconds = *time;
  }
  return ToTimeStamp(*day, milliseconds);
}

}  // namespace cairn::tool
