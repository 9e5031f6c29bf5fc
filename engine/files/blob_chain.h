// The rules every chain of BLOB blocks keeps, as a walk along one chain
// checks them: each link names a block of the file, no block is met twice,
// and every block belongs to the record whose field holds the value.
// Reading, rewriting and freeing a value treat a broken rule as corruption;
// verification cuts the chain at the broken link instead.
#pragma once

#include <algorithm>
#include <array>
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
  bool Met(int32_t offset) const {
    if (count_ <= kInline)
      return std::find(first_.begin(), first_.begin() + count_, offset) != first_.begin() + count_;
    return rest_.contains(offset);
  }
  void Enter(int32_t offset) {
    // Most values take a few blocks: their offsets are searched in place,
    // and only a long chain pays for a hash set.
    if (count_ < kInline) {
      first_[count_] = offset;
    } else {
      if (count_ == kInline) rest_.insert(first_.begin(), first_.end());
      rest_.insert(offset);
    }
    ++count_;
  }
  // Blocks met so far.
  size_t Length() const { return count_; }

 private:
  static constexpr size_t kInline = 16;

  int32_t owner_;
  size_t count_ = 0;
  std::array<int32_t, kInline> first_{};
  std::unordered_set<int32_t> rest_;  // every offset met, once there are more than kInline
};

}  // namespace cairn
