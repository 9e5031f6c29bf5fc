// Checking one BLOB value's chain against the rules a readable value keeps,
// for verification and repair. The walk never changes the file: it says where
// the chain must be cut and what is wrong, and the caller reports or fixes.
//
// A value's chain, as readers need it: the first block belongs to the record
// and to no other chain; every link names a block of the file, met once, of
// the same record, claimed by no other chain; every block before the last is
// full (B - 18 data bytes); the last holds at most B - 18; the first block's
// BlobLength is the sum of the UsedBytes; PrevBlock names the previous block
// (0 in the first).
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

#include "engine/files/blob_file.h"

namespace cairn {

// Why a chain ends early: the link out of its last kept block is broken.
enum class TChainCut {
  kNone,
  kBlockSize,          // a block before the last does not hold what it should
  kIntraBlockPointer,  // a link outside the file, or to another record's block
  kRecursive,          // a link back to a block of this chain
};

struct TChainInspection {
  // The kept blocks in chain order, the first block first.
  std::vector<int32_t> blocks;
  TChainCut cut = TChainCut::kNone;
  // The last kept block claims more data bytes than a block holds.
  bool last_overfull = false;
  // Some block's PrevBlock does not name the block before it.
  bool back_links_wrong = false;
  // The first block's BlobLength, and the bytes the kept blocks hold (the
  // last block's counted at most B - 18).
  int64_t blob_length = 0;
  int64_t total = 0;
};

// Blocks that belong to some chain already (one block must not serve two).
using TClaimedBlocks = std::unordered_set<int32_t>;

// Whether `first` can start a chain of record `owner`: a block offset of the
// file, owned by `owner`, claimed by no chain yet.
bool IsChainStart(TBlobFile& blobs, int32_t first, int32_t owner, const TClaimedBlocks& claimed);

// Walks the chain from `first` (a valid chain start). With `check_sizes`
// false only the links are checked (a chain about to be freed).
TChainInspection InspectChain(TBlobFile& blobs, int32_t first, int32_t owner,
                              const TClaimedBlocks& claimed, bool check_sizes);

}  // namespace cairn
