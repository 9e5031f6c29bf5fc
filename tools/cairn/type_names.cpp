/*
 * Maps field type names to engine type codes and back through the single table kTypes. Two names
 * carry a sub-type (autoinc, currency), so TypeName checks those two variants before falling back
 * to the first row with the type and sub-type 0.
 */
#include "tools/cairn/type_names.h"

#include "engine/files/field_types.h"

namespace cairn::tool {
namespace {

struct TNamedType {
  const char* name;
  int type;
  int sub_type;
};

constexpr TNamedType kTypes[] = {
    {"string", TypeString, 0},
    {"date", TypeDate, 0},
    {"blob", TypeBlob, 0},
    {"boolean", TypeBoolean, 0},
    {"smallint", TypeSmallInt, 0},
    {"integer", TypeInteger, 0},
    {"autoinc", TypeInteger, SubAutoInc},
    {"float", TypeFloat, 0},
    {"currency", TypeFloat, SubMoney},
    {"bcd", TypeBCD, 0},
    {"bytes", TypeBytes, 0},
    {"time", TypeTime, 0},
    {"timestamp", TypeTimeStamp, 0},
    {"word", TypeWord, 0},
    {"longword", TypeLongWord, 0},
    {"extended", TypeExtended, 0},
    {"varbytes", TypeVarBytes, 0},
};

}  // namespace

std::optional<TTypeCode> TypeFromName(const std::string& name) {
  for (const TNamedType& t : kTypes) {
    // Names match exactly and case-sensitively, so "Integer" yields nullopt.
    if (name == t.name) return TTypeCode{t.type, t.sub_type};
  }
  return std::nullopt;
}

std::string TypeName(uint8_t type, uint8_t sub_type) {
  if (IsAutoIncrement(type, sub_type)) return "autoinc";
  if (type == TypeFloat && sub_type == SubMoney) return "currency";
  for (const TNamedType& t : kTypes) {
    // Only rows with sub-type 0 match here, so any sub-type not caught above gets the base name:
    // TypeFloat with a sub-type other than SubMoney gives "float".
    if (t.type == type && t.sub_type == 0) return t.name;
  }
  return "unknown";
}

}  // namespace cairn::tool
