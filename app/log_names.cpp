/*
 * Scans the answer once and appends each qualifying character, so "My log-2!" gives "Mylog2";
 * accented letters are dropped, and an answer of only symbols gives an empty name.
 */
#include "app/log_names.h"

namespace ombrel {

QString LogNameFrom(const QString& answer) {
  QString name;
  for (QChar c : answer) {
    char16_t u = c.unicode();
    bool letter = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    bool digit = u >= u'0' && u <= u'9';
    if (letter || digit) name += c;
  }
  return name;
}

}  // namespace ombrel
