/*
 * Converts between calendar dates and day numbers with cumulative month tables, decodes by
 * splitting a day number into 400-, 100-, 4- and 1-year spans, and stamps the local time now.
 */
#include "engine/core/date_time.h"

#include <chrono>
#include <ctime>

namespace cairn {
namespace {

// Days before month m sit at index m-1; index 12 is the length of the year.
constexpr int kDaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};

// Days in 400, 100 and 4 Gregorian years.
constexpr int32_t kDays400 = 146097;
constexpr int32_t kDays100 = 36524;
constexpr int32_t kDays4 = 1461;

}  // namespace

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  const int* table = kDaysBeforeMonth[IsLeapYear(year) ? 1 : 0];
  return table[month] - table[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

int32_t EncodeDayNumber(int year, int month, int day) {
  int y = year - 1;
  // Days of the whole years before `year`, then of the months before `month`, then `day`: 30
  // December 1899 gives 693230 + 334 + 30 = 693594, which is kDateDelta.
  return y * 365 + y / 4 - y / 100 + y / 400 +
         kDaysBeforeMonth[IsLeapYear(year) ? 1 : 0][month - 1] + day;
}

void DecodeDayNumber(int32_t day_number, int* year, int* month, int* day) {
  if (day_number <= 0) {
    *year = 0;
    *month = 0;
    *day = 0;
    return;
  }
  int32_t d = day_number - 1;
  int32_t y = 1;
  y += 400 * (d / kDays400);
  d %= kDays400;
  int32_t centuries = d / kDays100;
  if (centuries == 4) centuries = 3;  // the last day of a 400-year cycle
  y += 100 * centuries;
  d -= centuries * kDays100;
  y += 4 * (d / kDays4);
  d %= kDays4;
  int32_t years = d / 365;
  if (years == 4) years = 3;  // the last day of a leap year
  y += years;
  d -= years * 365;
  const int* table = kDaysBeforeMonth[IsLeapYear(y) ? 1 : 0];
  int m = 1;
  // d is the zero-based day of the year: in an ordinary year d = 59 stops at m = 3, day 1, which
  // is 1 March.
  while (d >= table[m])
    ++m;
  *year = y;
  *month = m;
  *day = d - table[m - 1] + 1;
}

TLocalTime LocalNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) %
                std::chrono::seconds(1);
  std::tm local = {};
  // localtime_r is the reentrant POSIX form; tm_year counts from 1900 and tm_mon from 0, hence the
  // offsets below.
  localtime_r(&seconds, &local);
  TLocalTime t;
  t.day_number = EncodeDayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  t.milliseconds = ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 +
                   static_cast<int32_t>(millis.count());
  return t;
}

}  // namespace cairn
