// A small JSON value with a parser and a compact writer, enough for the
// tool's schema files, record lines and reports. Objects keep key order.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace cairn::tool {

class TJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TJson {
 public:
  enum class TKind { Null, Bool, Integer, Number, String, Array, Object };

  TJson() = default;
  static TJson Bool(bool v);
  static TJson Integer(int64_t v);
  static TJson Number(double v);
  static TJson String(std::string v);
  static TJson Array();
  static TJson Object();

  TKind Kind() const { return kind_; }
  bool IsNull() const { return kind_ == TKind::Null; }
  bool IsBool() const { return kind_ == TKind::Bool; }
  bool IsInteger() const { return kind_ == TKind::Integer; }
  bool IsNumber() const { return kind_ == TKind::Integer || kind_ == TKind::Number; }
  bool IsString() const { return kind_ == TKind::String; }
  bool IsArray() const { return kind_ == TKind::Array; }
  bool IsObject() const { return kind_ == TKind::Object; }

  bool AsBool() const { return bool_; }
  int64_t AsInteger() const { return integer_; }
  double AsNumber() const {
    return kind_ == TKind::Integer ? static_cast<double>(integer_) : number_;
  }
  const std::string& AsString() const { return string_; }

  // Arrays.
  const std::vector<TJson>& Items() const { return items_; }
  TJson& Append(TJson value);
  // Objects: members in insertion order; Set replaces an existing key.
  const std::vector<std::pair<std::string, TJson>>& Members() const { return members_; }
  TJson& Set(const std::string& key, TJson value);
  // The member `key`, or nullptr.
  const TJson* Find(const std::string& key) const;

  // Compact text, UTF-8, with the escapes JSON requires.
  std::string Write() const;
  // Parses one JSON text; raises TJsonError with the position of a fault.
  static TJson Parse(const std::string& text);

 private:
  void WriteTo(std::string& out) const;

  TKind kind_ = TKind::Null;
  bool bool_ = false;
  int64_t integer_ = 0;
  double number_ = 0;
  std::string string_;
  std::vector<TJson> items_;
  std::vector<std::pair<std::string, TJson>> members_;
};

}  // namespace cairn::tool
