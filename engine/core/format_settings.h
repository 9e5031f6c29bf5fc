// Number, date and time formats used when texts become values: field defaults
// and limits of a table without a locale, and the constants of filter texts.
#pragma once

#include <string>

namespace cairn {

struct TFormatSettings {
  char decimal_separator = '.';
  char thousand_separator = ',';
  char date_separator = '/';
  std::string short_date_format = "M/d/yyyy";
  std::string long_date_format = "dddd, MMMM dd, yyyy";
  char time_separator = ':';
  std::string time_am = "AM";
  std::string time_pm = "PM";
  std::string short_time_format = "h:mm AMPM";
  std::string long_time_format = "h:mm:ss AMPM";

  // The fixed formats of a table whose LanguageID is 0.
  static const TFormatSettings& Fixed();
  // The process-wide settings filter constants are converted with. They start
  // as the fixed formats; the program sets them from the desktop's locale.
  static TFormatSettings& Process();
};

}  // namespace cairn
