// TBlobBuffer: one BLOB value open in memory. The whole value is held here
// from its opening until it is closed; changes reach the file only when the
// record is posted.
#pragma once

#include <cstdint>
#include <vector>

namespace cairn {

enum TBlobOpenMode : int { kBlobRead = 0, kBlobWrite = 1, kBlobReadWrite = 2 };

struct TBlobBuffer {
  int FieldNo = 0;
  // Physical number of the record the value belongs to; it must own every
  // block of the value's chain.
  int32_t RecordNo = 0;
  // Offset of the chain's first block; 0 while the value has no blocks.
  int32_t FirstBlock = 0;
  TBlobOpenMode Mode = kBlobRead;
  // The value; its size is the value's length.
  std::vector<uint8_t> Bytes;
  bool Modified = false;

  int64_t Length() const { return static_cast<int64_t>(Bytes.size()); }
};

}  // namespace cairn
