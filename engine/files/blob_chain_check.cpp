/*
 * Checks a BLOB chain without changing the file: InspectChain follows NextBlock links from a start
 * that IsChainStart accepted, stops at the first broken link and records why, and returns the kept
 * blocks with size totals and a back-link flag.
 */
#include "engine/files/blob_chain_check.h"

#include <algorithm>

namespace cairn {

bool IsChainStart(TBlobFile& blobs, int32_t first, int32_t owner, const TClaimedBlocks& claimed) {
  // IsBlockOffset is tested first so BlockHeader is only read at a real block offset.
  return blobs.IsBlockOffset(first) && !claimed.contains(first) &&
         blobs.BlockHeader(first).OwnerRecord == owner;
}

TChainInspection InspectChain(TBlobFile& blobs, int32_t first, int32_t owner,
                              const TClaimedBlocks& claimed, bool check_sizes) {
  const int64_t data_size = blobs.BlockSize() - kBlockHeaderSize;
  TChainInspection result;
  TBlockHeader header = blobs.BlockHeader(first);
  result.blob_length = header.BlobLength;
  result.back_links_wrong = header.PrevBlock != 0;
  // Seeded with the first block, so a link back to it is a loop.
  std::unordered_set<int32_t> met{first};
  int32_t current = first;
  int64_t so_far = 0;
  result.blocks.push_back(first);
  // Every block is met once, so the walk ends within the file's blocks.
  while (header.NextBlock != 0) {
    int64_t expected = std::min(data_size, result.blob_length - so_far);
    // A block with a successor must be full and match what BlobLength leaves: with 1000 data bytes
    // per block and BlobLength 1500, a second block that links on expects 500 and cuts the chain.
    if (check_sizes && (header.UsedBytes != expected || header.UsedBytes != data_size)) {
      result.cut = TChainCut::kBlockSize;
      break;
    }
    int32_t next = header.NextBlock;
    if (!blobs.IsBlockOffset(next)) {
      result.cut = TChainCut::kIntraBlockPointer;
      break;
    }
    if (met.contains(next)) {
      result.cut = TChainCut::kRecursive;
      break;
    }
    TBlockHeader next_header = blobs.BlockHeader(next);
    if (next_header.OwnerRecord != owner || claimed.contains(next)) {
      result.cut = TChainCut::kIntraBlockPointer;
      break;
    }
    if (next_header.PrevBlock != current) result.back_links_wrong = true;
    so_far += header.UsedBytes;
    met.insert(next);
    result.blocks.push_back(next);
    current = next;
    header = next_header;
  }
  result.last_overfull = header.UsedBytes > data_size;
  result.total = so_far + std::min<int64_t>(header.UsedBytes, data_size);
  return result;
}

}  // namespace cairn
