/*
 * Packs a table's three files into one fuzz input and splits it again: an 8-byte header holds the
 * data and index file lengths as 32-bit values, then come the data, index and BLOB bytes, the BLOB
 * file taking whatever remains. Splitting accepts any bytes, so JoinTableInput's output and
 * arbitrary mutations both give three files.
 */
#include "tests/fuzz/table_input.h"

#include <algorithm>

#include "engine/core/byte_order.h"

namespace cairn::fuzz {

TTableFiles SplitTableInput(const uint8_t* bytes, size_t size) {
  TTableFiles files;
  if (size < 8) return files;
  size_t data_length = LoadU32(bytes);
  size_t index_length = LoadU32(bytes + 4);
  const uint8_t* at = bytes + 8;
  const uint8_t* end = bytes + size;
  auto take = [&](size_t length, std::vector<uint8_t>& into) {
    // A length that claims more than is left is clamped, so a header of 100 and 40 over 60 bytes
    // gives a 52-byte data file and empty index and BLOB files.
    length = std::min(length, static_cast<size_t>(end - at));
    into.assign(at, at + length);
    at += length;
  };
  take(data_length, files.data);
  take(index_length, files.index);
  take(static_cast<size_t>(end - at), files.blob);
  return files;
}

std::vector<uint8_t> JoinTableInput(const TTableFiles& files) {
  std::vector<uint8_t> bytes(8);
  StoreU32(bytes.data(), static_cast<uint32_t>(files.data.size()));
  StoreU32(bytes.data() + 4, static_cast<uint32_t>(files.index.size()));
  bytes.insert(bytes.end(), files.data.begin(), files.data.end());
  bytes.insert(bytes.end(), files.index.begin(), files.index.end());
  bytes.insert(bytes.end(), files.blob.begin(), files.blob.end());
  return bytes;
}

}  // namespace cairn::fuzz
