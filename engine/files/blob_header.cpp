/*
 * Converts the BLOB file's 512-byte header and each 18-byte block header between their byte images
 * and their structs, reading and writing every field at a fixed offset through the byte_order
 * helpers. Decoding and encoding are inverses for the named fields; bytes no field names are zero
 * in every encoded image.
 */
#include "engine/files/blob_header.h"

#include <cstring>

#include "engine/core/byte_order.h"

namespace cairn {
namespace {

// ChangeCount takes bytes 0 to 3 but FormatVersion sits at 8, so bytes 4 to 7 are never read here
// and always encoded as zero.
enum : int {
  kOffChangeCount = 0,
  kOffFormatVersion = 8,
  kOffFirstFreeBlock = 9,
  kOffNextBlockOffset = 13,
  kOffHeaderModified = 17,
};

// The widths add up to the block header: 4 + 4 + 2 + 4 + 4 = 18, so BlobLength ends on byte 17.
enum : int {
  kOffPrevBlock = 0,
  kOffNextBlock = 4,
  kOffUsedBytes = 8,
  kOffOwnerRecord = 10,
  kOffBlobLength = 14,
};

}  // namespace

TBlobHeader DecodeBlobHeader(const uint8_t* b) {
  TBlobHeader h;
  h.ChangeCount = LoadI32(b + kOffChangeCount);
  h.FormatVersion = b[kOffFormatVersion];
  h.FirstFreeBlock = LoadI32(b + kOffFirstFreeBlock);
  h.NextBlockOffset = LoadI32(b + kOffNextBlockOffset);
  h.HeaderModified = b[kOffHeaderModified];
  return h;
}

void EncodeBlobHeader(const TBlobHeader& h, uint8_t* b) {
  // Clearing first means bytes 18 to 511 of the file header and the gap at 4 to 7 are written as
  // zero.
  std::memset(b, 0, kBlobHeaderSize);
  StoreI32(b + kOffChangeCount, h.ChangeCount);
  b[kOffFormatVersion] = h.FormatVersion;
  StoreI32(b + kOffFirstFreeBlock, h.FirstFreeBlock);
  StoreI32(b + kOffNextBlockOffset, h.NextBlockOffset);
  b[kOffHeaderModified] = h.HeaderModified;
}

TBlockHeader DecodeBlockHeader(const uint8_t* b) {
  TBlockHeader h;
  h.PrevBlock = LoadI32(b + kOffPrevBlock);
  h.NextBlock = LoadI32(b + kOffNextBlock);
  h.UsedBytes = LoadU16(b + kOffUsedBytes);
  h.OwnerRecord = LoadI32(b + kOffOwnerRecord);
  h.BlobLength = LoadI32(b + kOffBlobLength);
  return h;
}

void EncodeBlockHeader(const TBlockHeader& h, uint8_t* b) {
  std::memset(b, 0, kBlockHeaderSize);
  StoreI32(b + kOffPrevBlock, h.PrevBlock);
  StoreI32(b + kOffNextBlock, h.NextBlock);
  StoreU16(b + kOffUsedBytes, h.UsedBytes);
  StoreI32(b + kOffOwnerRecord, h.OwnerRecord);
  StoreI32(b + kOffBlobLength, h.BlobLength);
}

}  // namespace cairn
