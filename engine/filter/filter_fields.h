// The fields a filter text names, as the parser sees them. The table
// component passes its dataset fields; the engine's own callers (and tests)
// pass a table's field descriptors through TLayoutFieldList.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/files/record_layout.h"

namespace cairn {

struct TFilterField {
  std::string Name;
  // 1-based position in the field list.
  int FieldNo = 0;
  // The engine's type code of the value (TypeString, TypeDate, ...). An
  // auto-increment field is TypeInteger, a currency field TypeFloat.
  uint8_t FieldType = 0;
  // Decimals of a TypeBCD field.
  uint8_t Decimals = 0;
  // A data field or an internal calculated field; other fields (calculated,
  // lookup) cannot appear in a filter.
  bool IsDataField = true;
};

class TFilterFieldList {
 public:
  virtual ~TFilterFieldList() = default;
  // The field named `name`, ignoring letter case; nullopt when there is none.
  virtual std::optional<TFilterField> FindField(std::string_view name) const = 0;
};

// A table's field descriptors as a filter field list: every field is a data
// field.
class TLayoutFieldList : public TFilterFieldList {
 public:
  explicit TLayoutFieldList(const TRecordLayout& layout) : layout_(layout) {}
  std::optional<TFilterField> FindField(std::string_view name) const override;

 private:
  const TRecordLayout& layout_;
};

}  // namespace cairn
