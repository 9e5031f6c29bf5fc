#include "engine/dataset/db_types.h"

namespace cairn {

const char* DataSetStateName(TDataSetState state) {
  switch (state) {
    case dsInactive:
      return "Inactive";
    case dsBrowse:
      return "Browse";
    case dsEdit:
      return "Edit";
    case dsInsert:
      return "Insert";
    case dsSetKey:
      return "SetKey";
    case dsCalcFields:
      return "CalcFields";
    case dsFilter:
      return "Filter";
    case dsNewValue:
      return "NewValue";
    case dsOldValue:
      return "OldValue";
  }
  return "Unknown";
}

const char* FieldTypeName(TFieldType type) {
  static const char* const kNames[] = {
      "Unknown",  "String", "SmallInt",  "Integer", "Word",     "Boolean",     "Float",
      "Currency", "BCD",    "Date",      "Time",    "DateTime", "Bytes",       "VarBytes",
      "AutoInc",  "Blob",   "Memo",      "Graphic", "FmtMemo",  "TypedBinary", "LargeInt",
      "ADT",      "Array",  "Reference", "DataSet"};
  auto index = static_cast<size_t>(type);
  return index < sizeof kNames / sizeof kNames[0] ? kNames[index] : "Unknown";
}

bool IsBlobType(TFieldType type) {
  switch (type) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftTypedBinary:
      return true;
    default:
      return false;
  }
}

}  // namespace cairn
