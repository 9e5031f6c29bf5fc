// Small tables for the engine tests: definitions, creation in a temporary
// folder, and byte patches that damage or alter a file on purpose.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/table_creator.h"

namespace cairn::testing {

TTableFieldDef Field(const std::string& name, int type, int size = 0);

// The log schema: ID autoinc, Title string 100, Date date, Priority smallint,
// User string 20, Remind date date, Description blob (formatted memo).
TTableDef LogDefinition(bool with_primary = true);

// Overwrites bytes of a file at `offset`.
void PatchBytes(const std::string& path, int64_t offset, const std::vector<uint8_t>& bytes);
void PatchI32(const std::string& path, int64_t offset, int32_t value);
void PatchU16(const std::string& path, int64_t offset, uint16_t value);
void AppendBytes(const std::string& path, const std::vector<uint8_t>& bytes);
int64_t FileSize(const std::string& path);

}  // namespace cairn::testing
