// The BLOB file's 512-byte header and the 18-byte header of each block.
#pragma once

#include <cstdint>

namespace cairn {

inline constexpr int kBlobHeaderSize = 512;
inline constexpr int kBlockHeaderSize = 18;
inline constexpr int kDefaultBlockSize = 512;

// The defaults describe an empty file: no free chain (FirstFreeBlock 0), and the first block is
// appended right after the 512-byte header.
struct TBlobHeader {
  int32_t ChangeCount = 0;
  uint8_t FormatVersion = 3;
  int32_t FirstFreeBlock = 0;
  int32_t NextBlockOffset = kBlobHeaderSize;
  uint8_t HeaderModified = 0;
};

struct TBlockHeader {
  int32_t PrevBlock = 0;
  int32_t NextBlock = 0;
  // Sixteen bits, so a block holds at most 65535 data bytes after its 18-byte header.
  uint16_t UsedBytes = 0;
  int32_t OwnerRecord = 0;
  int32_t BlobLength = 0;
};

TBlobHeader DecodeBlobHeader(const uint8_t* bytes);
void EncodeBlobHeader(const TBlobHeader& header, uint8_t* bytes);
TBlockHeader DecodeBlockHeader(const uint8_t* bytes);
void EncodeBlockHeader(const TBlockHeader& header, uint8_t* bytes);

}  // namespace cairn
