/*
 * Converts a TVariant's held value to each target type by switching on the type it holds. Text
 * goes through the process-wide format settings, and date-times go through the timestamp helpers.
 * Each switch sends any pairing it does not handle to CannotConvert, which throws EVariantError
 * naming both types, so no function returns a value from that path.
 */
#include "engine/dataset/variant.h"

#include <cmath>

#include "engine/core/format_settings.h"
#include "engine/core/text.h"
#include "engine/core/text_convert.h"
#include "engine/dataset/value_text.h"

namespace cairn {
namespace {

const TFormatSettings& Formats() {
  return TFormatSettings::Process();
}

}  // namespace

const char* VarTypeName(TVarType type) {
  switch (type) {
    case TVarType::Null:
      return "Null";
    case TVarType::Boolean:
      return "Boolean";
    case TVarType::Integer:
      return "Integer";
    case TVarType::Float:
      return "Float";
    case TVarType::Currency:
      return "Currency";
    case TVarType::String:
      return "String";
    case TVarType::DateTime:
      return "DateTime";
  }
  // Values outside the listed cases are named "Unknown".
  return "Unknown";
}

void TVariant::CannotConvert(TVarType to) const {
  throw EVariantError(std::string("Could not convert variant of type (") + VarTypeName(Type()) +
                      ") into type (" + VarTypeName(to) + ")");
}

bool TVariant::AsBoolean() const {
  switch (Type()) {
    case TVarType::Boolean:
      return std::get<bool>(value_);
    case TVarType::Integer:
      return std::get<int64_t>(value_) != 0;
    case TVarType::Float:
      return std::get<double>(value_) != 0;
    case TVarType::Currency:
      return std::get<TCurrency>(value_).units != 0;
    case TVarType::String:
      return TextToBoolean(std::get<std::string>(value_));
    default:
      CannotConvert(TVarType::Boolean);
  }
}

int64_t TVariant::AsInteger() const {
  switch (Type()) {
    case TVarType::Boolean:
      return std::get<bool>(value_) ? 1 : 0;
    case TVarType::Integer:
      return std::get<int64_t>(value_);
    case TVarType::Float: {
      double v = std::get<double>(value_);
      // Writing the test as a negation also rejects NaN, not only values beyond the int64 range.
      if (!(std::fabs(v) < 9.2e18)) CannotConvert(TVarType::Integer);
      return std::llround(v);
    }
    case TVarType::Currency: {
      int64_t units = std::get<TCurrency>(value_).units;
      int64_t whole = units / 10000;
      int64_t rest = units % 10000;
      // Halves round away from zero: 25,000 units gives 3, -25,000 gives -3, and 14,999 gives 1.
      if (rest >= 5000) ++whole;
      if (rest <= -5000) --whole;
      return whole;
    }
    case TVarType::String:
      return TextToInteger(std::get<std::string>(value_));
    default:
      CannotConvert(TVarType::Integer);
  }
}

double TVariant::AsFloat() const {
  switch (Type()) {
    case TVarType::Boolean:
      return std::get<bool>(value_) ? 1 : 0;
    case TVarType::Integer:
      return static_cast<double>(std::get<int64_t>(value_));
    case TVarType::Float:
      return std::get<double>(value_);
    case TVarType::Currency:
      return static_cast<double>(std::get<TCurrency>(value_).units) / 10000;
    case TVarType::String:
      return TextToFloat(std::get<std::string>(value_), Formats());
    case TVarType::DateTime:
      return std::get<TDateTime>(value_).value;
    default:
      CannotConvert(TVarType::Float);
  }
}

int64_t TVariant::AsCurrency() const {
  switch (Type()) {
    case TVarType::Currency:
      return std::get<TCurrency>(value_).units;
    case TVarType::String:
      return TextToCurrency(std::get<std::string>(value_), Formats());
    case TVarType::Integer: {
      int64_t v = std::get<int64_t>(value_);
      // The multiplication by 10,000 is checked against the int64 limits before it is done.
      if (v > INT64_MAX / 10000 || v < INT64_MIN / 10000) CannotConvert(TVarType::Currency);
      return v * 10000;
    }
    case TVarType::Null:
      // Null is rejected here because the default branch would otherwise send it through AsFloat.
      CannotConvert(TVarType::Currency);
    default: {
      // Boolean, Float and DateTime are scaled through AsFloat and rounded to units: 1.23456
      // becomes 12,346.
      double scaled = std::round(AsFloat() * 10000);
      if (!(std::fabs(scaled) < 9.2e18)) CannotConvert(TVarType::Currency);
      return static_cast<int64_t>(scaled);
    }
  }
}

std::string TVariant::AsString() const {
  switch (Type()) {
    case TVarType::Boolean:
      return std::get<bool>(value_) ? "True" : "False";
    case TVarType::Integer:
      return std::to_string(std::get<int64_t>(value_));
    case TVarType::Float:
      return FloatToText(std::get<double>(value_), Formats());
    case TVarType::Currency:
      return CurrencyToShortText(std::get<TCurrency>(value_).units, Formats());
    case TVarType::String:
      return std::get<std::string>(value_);
    case TVarType::DateTime:
      // The runtime value is checked and converted to a timestamp first, so a value outside the
      // years 1 to 9999 throws EConvertError here.
      return TimeStampToText(RuntimeToTimeStamp(std::get<TDateTime>(value_).value), Formats());
    default:
      CannotConvert(TVarType::String);
  }
}

double TVariant::AsDateTime() const {
  switch (Type()) {
    case TVarType::DateTime:
      return std::get<TDateTime>(value_).value;
    case TVarType::String:
      return TimeStampToRuntime(TextToDateTime(std::get<std::string>(value_), Formats()));
    case TVarType::Integer:
    case TVarType::Float:
    case TVarType::Currency:
      // Numbers are taken as a count of days: Currency 2.5 becomes 2.5, which is midday of the
      // second day after the base date.
      return AsFloat();
    default:
      CannotConvert(TVarType::DateTime);
  }
}

}  // namespace cairn
