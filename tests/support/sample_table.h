// A small table with every part repair and verification look at: a primary
// index on an integer, two secondary indexes, a BLOB field with short blocks
// so that small values take several blocks, and helpers to fill and read it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/files/data_file.h"
#include "engine/files/table_creator.h"

namespace cairn::testing {

// ID autoinc, Code integer (the primary index), Title string 12, Memo blob.
// Indexes: "Title" (Title, not unique, compression 3) and "Pair" (Title and
// Code, unique). BLOB blocks of 64 bytes: 46 data bytes each.
TTableDef SampleDefinition();
inline constexpr int kSampleBlockData = 46;

// Inserts a record; an empty memo stays null. Returns its physical number.
int32_t InsertSample(TDataFile& table, int32_t code, const std::string& title,
                     const std::string& memo);
// Replaces the memo of live record n.
void ModifySampleMemo(TDataFile& table, int32_t n, const std::string& memo);
// The Code and the Memo of physical record n ("" when null).
int32_t SampleCode(TDataFile& table, int32_t n);
std::string SampleMemo(TDataFile& table, int32_t n);
// A memo text of `length` bytes that tells `seed` apart.
std::string SampleText(int32_t seed, size_t length);

}  // namespace cairn::testing
