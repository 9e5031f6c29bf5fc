// The input of the table fuzz target: the three files of one table in one
// byte string. Two little-endian 32-bit lengths (data file, index file)
// come first, then the data file, the index file, and the BLOB file as the
// rest; lengths that run past the end are cut.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cairn::fuzz {

struct TTableFiles {
  std::vector<uint8_t> data;
  std::vector<uint8_t> index;
  std::vector<uint8_t> blob;
};

TTableFiles SplitTableInput(const uint8_t* bytes, size_t size);
std::vector<uint8_t> JoinTableInput(const TTableFiles& files);

}  // namespace cairn::fuzz
