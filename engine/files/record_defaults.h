// A new record buffer: all zero (every field null, not deleted), then each
// field's default value from its descriptor.
#pragma once

#include <cstdint>

#include "engine/core/format_settings.h"
#include "engine/files/record_layout.h"

namespace cairn {

// Fills `record` (RecordSize bytes). Default texts are read with `settings`;
// "DATE", "TIME" and "NOW" (any letter case) stand for the current moment.
// A text that is not a value of the field's type raises EConvertError.
void InitRecord(const TRecordLayout& layout, uint8_t* record, const TFormatSettings& settings);

}  // namespace cairn
