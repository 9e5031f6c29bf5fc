/*
 * Converts setting values to and from the text kept in the profile file, one writer and one reader
 * per kind. The readers that take a reference change it only on text they recognise, so the
 * caller's current value acts as the default.
 */
#include "app/profile_values.h"

#include <QRegularExpression>

namespace ombrel {

QString StoredValue(const QString& value) {
  QString trimmed = value.trimmed();
  // The size check keeps a lone quotation mark from matching itself. For example 'a' is written as
  // "'a'", so reading removes the outer pair and gives 'a' back.
  if (trimmed.size() >= 2 &&
      (trimmed.front() == QLatin1Char('"') || trimmed.front() == QLatin1Char('\'')) &&
      trimmed.back() == trimmed.front()) {
    return QLatin1Char('"') + trimmed + QLatin1Char('"');
  }
  return trimmed;
}

QString IntegerValue(int64_t value) {
  return QString::number(value);
}

int64_t ReadInteger(const QString& text) {
  bool ok = false;
  // Any text that does not convert as a whole, such as "12abc", gives 0.
  int64_t value = text.trimmed().toLongLong(&ok);
  return ok ? value : 0;
}

QString BooleanValue(bool value) {
  return value ? QStringLiteral("True") : QStringLiteral("False");
}

void ReadBoolean(const QString& text, bool& value) {
  QString trimmed = text.trimmed();
  if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
    value = true;
  } else if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
    value = false;
  }
}

QString ChoiceValue(const QStringList& identifiers, int value) {
  // QStringList::value gives an empty string for an index out of range, such as -1.
  return identifiers.value(value);
}

void ReadChoice(const QString& text, const QStringList& identifiers, int& value) {
  QString trimmed = text.trimmed();
  for (int i = 0; i < identifiers.size(); ++i) {
    // The first identifier that matches wins when two differ only in letter case.
    if (identifiers[i].compare(trimmed, Qt::CaseInsensitive) == 0) {
      value = i;
      return;
    }
  }
}

QString SetValue(const QStringList& identifiers, unsigned value) {
  QStringList members;
  for (int i = 0; i < identifiers.size(); ++i) {
    // With identifiers a, b, c and value 5 the result is "[a,c]"; value 0 gives "[]".
    if ((value & (1u << i)) != 0) members << identifiers[i];
  }
  return QLatin1Char('[') + members.join(QLatin1Char(',')) + QLatin1Char(']');
}

unsigned ReadSet(const QString& text, const QStringList& identifiers) {
  static const QRegularExpression separators(QStringLiteral("[\\s,\\[\\]]+"));
  unsigned value = 0;
  for (const QString& word : text.split(separators, Qt::SkipEmptyParts)) {
    int choice = -1;
    // choice stays -1 for an unknown word, so that word adds no bit; "[a, C]" gives 5.
    ReadChoice(word, identifiers, choice);
    if (choice >= 0) value |= 1u << choice;
  }
  return value;
}

}  // namespace ombrel
