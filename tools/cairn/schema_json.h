// The schema file of "cairn create": JSON to a table definition.
#pragma once

#include "engine/files/table_creator.h"
#include "tools/cairn/json.h"

namespace cairn::tool {

// Reads a schema; a malformed one raises TToolError naming the fault.
TTableDef SchemaFromJson(const TJson& schema);

}  // namespace cairn::tool
