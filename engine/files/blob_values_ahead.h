// TBlobValuesAhead: the BLOB values of the last read-ahead, each whole, found
// by the first block of its chain and the record that owns it.
//
// A walk along an index reads the records of a leaf and their values before
// they are shown. Kept as blocks, every value would pass through the block
// cache: a slot, a hash entry and a copy per block, for values that are read
// once and then only crowd the cache. Kept whole, a value is one copy from
// the file and one into the field that reads it.
//
// The values are a cache of the file like the blocks, and follow the same
// rule: the owner forgets them whenever a block changes in memory or the
// cached blocks go (another user's change, a reread header, closing).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cairn {

class TBlobValuesAhead {
 public:
  struct TValue {
    int32_t FirstBlock;
    int32_t Owner;
    size_t Begin;  // in the bytes of all the values
    size_t Length;
  };

  void Clear() {
    values_.clear();
    bytes_.clear();
    // A large batch does not keep its memory for the small ones after it.
    if (bytes_.capacity() > kKeptBytes) std::vector<uint8_t>().swap(bytes_);
  }
  size_t ByteCount() const { return bytes_.size(); }

  // Room for the next value's `length` bytes, valid until Keep or Drop.
  uint8_t* Prepare(size_t length) {
    pending_ = bytes_.size();
    bytes_.resize(pending_ + length);
    return bytes_.data() + pending_;
  }
  // The prepared value is whole. Values are kept in ascending order of
  // their first blocks.
  void Keep(int32_t first_block, int32_t owner) {
    values_.push_back({first_block, owner, pending_, bytes_.size() - pending_});
  }
  // The prepared value is not whole: its bytes go.
  void Drop() { bytes_.resize(pending_); }

  // The value of `owner` whose chain starts at `first_block`, or nullptr.
  const TValue* Find(int32_t first_block, int32_t owner) const {
    auto at = std::lower_bound(
        values_.begin(), values_.end(), first_block,
        [](const TValue& value, int32_t block) { return value.FirstBlock < block; });
    if (at == values_.end() || at->FirstBlock != first_block || at->Owner != owner) return nullptr;
    return &*at;
  }
  const uint8_t* Bytes(const TValue& value) const { return bytes_.data() + value.Begin; }

 private:
  static constexpr size_t kKeptBytes = size_t{1} << 20;

  std::vector<TValue> values_;
  std::vector<uint8_t> bytes_;
  size_t pending_ = 0;
};

}  // namespace cairn
