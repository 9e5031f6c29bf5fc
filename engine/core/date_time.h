// The engine's calendar: day numbers counted from 1 January of year 1 (day 1),
// times as milliseconds since midnight, and date-times as a day number times
// 86,400,000 plus milliseconds. Day-number arithmetic uses the proleptic
// Gregorian calendar.
#pragma once

#include <cstdint>

namespace cairn {

inline constexpr int32_t kMillisecondsPerDay = 86400000;
// Day number of 30 December 1899, day 0 of the runtime's date-time values.
inline constexpr int32_t kDateDelta = 693594;

bool IsValidDate(int year, int month, int day);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// Day number of a valid date (year 1 to 9999).
int32_t EncodeDayNumber(int year, int month, int day);
// Inverse of EncodeDayNumber; day numbers below 1 give year 0 or less.
void DecodeDayNumber(int32_t day_number, int* year, int* month, int* day);

struct TLocalTime {
  int32_t day_number;
  int32_t milliseconds;
};

// The local date and time now.
TLocalTime LocalNow();

// Days since 30 December 1899 with the time as a fraction, as the runtime's
// date-time values count.
inline double ToRuntimeDateTime(TLocalTime t) {
  return (t.day_number - kDateDelta) + t.milliseconds / double{kMillisecondsPerDay};
}

// A timestamp field's value: day number * 86,400,000 + milliseconds.
inline double ToTimeStamp(int32_t day_number, int32_t milliseconds) {
  return static_cast<double>(day_number) * kMillisecondsPerDay + milliseconds;
}

}  // namespace cairn
