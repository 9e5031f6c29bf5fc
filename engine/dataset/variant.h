// TVariant: one value of any kind a field can hold, for AsVariant/Value,
// Locate, Lookup and key searches.
//
// Kinds: null, boolean, integer (64-bit), float (double), currency (64-bit,
// 1/10,000 units), string (bytes) and date-time (the runtime's double: days
// since 30 December 1899 with the time as fraction). Currency and date-time
// are kinds of their own so that a value keeps its meaning when it crosses to
// a field. The As* accessors convert between kinds by the rules a field uses
// (texts in the process-wide formats); a null value or a conversion that has
// no meaning raises EVariantError, a text that cannot be read EConvertError.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "engine/core/exception.h"

namespace cairn {

class EVariantError : public Exception {
 public:
  using Exception::Exception;
};

enum class TVarType { Null, Boolean, Integer, Float, Currency, String, DateTime };

const char* VarTypeName(TVarType type);

class TVariant {
 public:
  TVariant() = default;
  TVariant(bool v) : value_(v) {}
  TVariant(int v) : value_(int64_t{v}) {}
  TVariant(int64_t v) : value_(v) {}
  TVariant(double v) : value_(v) {}
  TVariant(std::string v) : value_(std::move(v)) {}
  TVariant(const char* v) : value_(std::string(v)) {}
  static TVariant Currency(int64_t units) { return TVariant(TCurrency{units}); }
  static TVariant DateTime(double date_time) { return TVariant(TDateTime{date_time}); }

  TVarType Type() const { return static_cast<TVarType>(value_.index()); }
  bool IsNull() const { return Type() == TVarType::Null; }

  bool AsBoolean() const;
  int64_t AsInteger() const;
  double AsFloat() const;
  int64_t AsCurrency() const;
  std::string AsString() const;
  double AsDateTime() const;

  // Same kind and same value.
  friend bool operator==(const TVariant& a, const TVariant& b) { return a.value_ == b.value_; }

 private:
  struct TCurrency {
    int64_t units;
    friend bool operator==(TCurrency, TCurrency) = default;
  };
  struct TDateTime {
    double value;
    friend bool operator==(TDateTime, TDateTime) = default;
  };
  explicit TVariant(TCurrency v) : value_(v) {}
  explicit TVariant(TDateTime v) : value_(v) {}
  [[noreturn]] void CannotConvert(TVarType to) const;

  std::variant<std::monostate, bool, int64_t, double, TCurrency, std::string, TDateTime> value_;
};

}  // namespace cairn
