/*
 * Turns the dataset state and field type enumerations into their names, and answers two per-type
 * questions for the field layer: which types are BLOBs, and how many bytes a value's native form
 * takes.
 */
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
  // Reached only for values outside the enumeration, since every enumerator returns above.
  return "Unknown";
}

const char* FieldTypeName(TFieldType type) {
  // Indexed by the enumerator's value, so the 25 names must stay in the same order as TFieldType.
  static const char* const kNames[] = {
      "Unknown",  "String", "SmallInt",  "Integer", "Word",     "Boolean",     "Float",
      "Currency", "BCD",    "Date",      "Time",    "DateTime", "Bytes",       "VarBytes",
      "AutoInc",  "Blob",   "Memo",      "Graphic", "FmtMemo",  "TypedBinary", "LargeInt",
      "ADT",      "Array",  "Reference", "DataSet"};
  auto index = static_cast<size_t>(type);
  // Any index past the table, including a value cast in from outside the enumeration, gives
  // "Unknown".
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

size_t NativeDataSize(TFieldType type, int size) {
  switch (type) {
    case ftString:
      // One byte more than the characters for the terminating zero: Size 20 takes 21 bytes.
      return static_cast<size_t>(size) + 1;
    case ftSmallint:
    case ftWord:
    case ftBoolean:
      // ftBoolean is stored as 16 bits, not one byte.
      return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
      return 4;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDateTime:
    case ftLargeint:
      return 8;
    case ftBytes:
    case ftVarBytes:
      return static_cast<size_t>(size);
    default:
      // BLOB, ADT, array, reference and dataset types have no native form, so callers get 0.
      return 0;
  }
}

}  // namespace cairn
