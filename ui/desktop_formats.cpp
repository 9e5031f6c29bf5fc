#include "ui/desktop_formats.h"

#include "engine/core/format_settings.h"

namespace ombrel {
namespace {

// Qt's short date pattern as the engine's: d, M and y runs with one
// separator character between them (written "/" in the engine's pattern).
// False when the pattern has anything else (month names, weekdays, quotes).
bool EnginePattern(const QString& pattern, std::string* format, char* separator) {
  std::string out;
  char found = 0;
  int fields = 0;
  for (qsizetype i = 0; i < pattern.size();) {
    QChar c = pattern[i];
    qsizetype run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c)
      ++run;
    if (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) {
      if ((c != QLatin1Char('y') && run > 2) || run == 3 || run > 4) return false;
      out.append(static_cast<size_t>(run), c.toLatin1());
      ++fields;
    } else if (run == 1 &&
               (c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-'))) {
      if (found != 0 && found != c.toLatin1()) return false;
      found = c.toLatin1();
      out += '/';
    } else {
      return false;
    }
    i += run;
  }
  if (fields != 3 || found == 0) return false;
  *format = out;
  *separator = found;
  return true;
}

}  // namespace

void ApplyDesktopFormats(const QLocale& locale) {
  cairn::TFormatSettings& settings = cairn::TFormatSettings::Process();
  settings = cairn::TFormatSettings::Fixed();
  if (locale.language() == QLocale::C) return;
  std::string format;
  char separator = 0;
  if (EnginePattern(locale.dateFormat(QLocale::ShortFormat), &format, &separator)) {
    settings.short_date_format = format;
    settings.date_separator = separator;
  }
  QString decimal = locale.decimalPoint();
  QString group = locale.groupSeparator();
  if (decimal.size() == 1 && decimal[0].unicode() < 128)
    settings.decimal_separator = decimal[0].toLatin1();
  if (group.size() == 1 && group[0].unicode() < 128)
    settings.thousand_separator = group[0].toLatin1();
}

}  // namespace ombrel
