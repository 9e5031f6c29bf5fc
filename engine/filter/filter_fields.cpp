/*
 * Turns a table descriptor found by name into a filter field that carries its number, type and
 * physical decimals.
 */
#include "engine/filter/filter_fields.h"

namespace cairn {

std::optional<TFilterField> TLayoutFieldList::FindField(std::string_view name) const {
  int field_no = layout_.FindField(name);
  // The layout returns 0 when no field has the name.
  if (field_no == 0) return std::nullopt;
  const TFieldDescriptor& descriptor = layout_.Field(field_no);
  TFilterField field;
  field.Name = descriptor.FieldName;
  field.FieldNo = field_no;
  field.FieldType = descriptor.FieldType;
  field.Decimals = descriptor.PhysDecimals;
  return field;
}

}  // namespace cairn
