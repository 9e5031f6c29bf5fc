// The encodings of stored values in the settings file: integers, true and
// false, choices from a list, sets of choices and texts, with the rules for
// blanks and quotation marks that every value follows.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ombrel {

// A value as it is written: blanks at both ends removed, and a value that
// begins and ends with the same quotation mark enclosed in one more pair of
// double quotation marks (reading takes one pair off).
QString StoredValue(const QString& value);

QString IntegerValue(int64_t value);
// Text that is not a number gives 0.
int64_t ReadInteger(const QString& text);

QString BooleanValue(bool value);
// True or False without regard to letter case; anything else leaves `value`.
void ReadBoolean(const QString& text, bool& value);

// A choice is stored as its identifier; reading an unknown one leaves
// `value`.
QString ChoiceValue(const QStringList& identifiers, int value);
void ReadChoice(const QString& text, const QStringList& identifiers, int& value);

// A set of choices (bit i for identifier i) as "[a,b]"; reading splits at
// blanks, commas and square brackets and skips unknown identifiers.
QString SetValue(const QStringList& identifiers, unsigned value);
unsigned ReadSet(const QString& text, const QStringList& identifiers);

}  // namespace ombrel
