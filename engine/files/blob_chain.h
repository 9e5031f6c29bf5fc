// The rules every chain of BLOB blocks keeps, as a walk along one chain
// checks them: each link names a block of the file, no block is met twice,
// and every block belongs to the record whose field holds the value.
// Reading, rewriting and freeing a value treat a broken rule as corruption;
// verification cuts the chain at the broken link instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>

namespace cairn {

enum class TChainFault {
  kNone,
  kLinkOutOfRange,  // below the first block, past the last, or not on a block boundary
  kLoop,            // a block already met in this chain
  kForeignOwner,    // a block whose OwnerRecord is another record
};

class TBlobChainWalk {
 public:
  explicit TBlobChainWalk(int32_t owner) : owner_(owner) {}

  int32_t Owner() const { return owner_; }
  bool Met(int32_t offset) const { return met_.contains(offset); }
  void Enter(int32_t offset) { met_.insert(offset); }
  // Blocks met so far.
  size_t Length() const { return met_.size(); }

 private:
  int32_t owner_;
  std::unordered_set<int32_t> met_;
};

}  // namespace cairn
