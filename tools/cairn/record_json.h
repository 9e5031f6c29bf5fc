// Records as JSON objects, keys in field order: the form of "dump" and
// "import".
#pragma once

#include <cstdint>

#include "engine/files/data_file.h"
#include "tools/cairn/json.h"

namespace cairn::tool {

// The record's values; BLOB values are read from the table's BLOB file.
TJson RecordToJson(TDataFile& table, int32_t record_no, const uint8_t* record);

// Sets the fields named in `object` on a new record buffer (already
// initialised). BLOB values are opened for writing in the buffer and saved by
// the insert. Auto-increment fields are ignored. A value of the wrong form
// raises TToolError.
void JsonToRecord(TDataFile& table, const TJson& object, uint8_t* record);

}  // namespace cairn::tool
