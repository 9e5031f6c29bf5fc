// The schema's names of field types: a name for each type code, and the
// auto-increment and currency variants with their sub-types.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cairn::tool {

struct TTypeCode {
  int type;
  int sub_type;  // the sub-type the name implies, 0 for none
};

std::optional<TTypeCode> TypeFromName(const std::string& name);
std::string TypeName(uint8_t type, uint8_t sub_type);

}  // namespace cairn::tool
