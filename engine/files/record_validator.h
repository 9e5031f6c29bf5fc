// Checks a record before it is posted: required values (9732), minimum (9730)
// and maximum (9731), field by field in descriptor order, stopping at the
// first failure. The message names the field and the data file. String
// limits compare by bytes, or with the collation of the table's locale.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/format_settings.h"
#include "engine/core/table_locale.h"
#include "engine/files/record_layout.h"

namespace cairn {

void ValidateRecord(const TRecordLayout& layout, const uint8_t* record,
                    const TFormatSettings& settings, const std::string& file_name,
                    const TOpenBlobLengths* blobs = nullptr, const TTableLocale* locale = nullptr);

}  // namespace cairn
