// TRecordSet: a set of physical record numbers as a bitmap. Record r (r >= 1)
// is bit (r - 1) mod 8, from the least significant bit, of byte (r - 1) div
// 8; a set for n records is n div 8 + 1 bytes.
//
// Rank and select: beside the bitmap the set keeps the number of set bits
// before each block of kBlockRecords records. They are counted again, in one
// pass, by the first rank or select after a change (a set is changed bit by
// bit while it is computed, and read many times afterwards), so that
// CountUpTo and Select then cost a look-up, or a binary search over the
// blocks, and a count within one block: never a scan from the start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace cairn {

class TRecordSet {
 public:
  TRecordSet() = default;
  // A set for `records` records, all clear or all set.
  explicit TRecordSet(int32_t records, bool all = false);

  int32_t Records() const { return records_; }
  // Grows (new bits clear) or shrinks to `records` records.
  void Resize(int32_t records);

  // Inline: a record scan tests and clears a bit for each of a million
  // records.
  bool Test(int32_t r) const {
    if (r < 1 || r > records_) return false;
    size_t bit = static_cast<size_t>(r - 1);
    return (bytes_[bit / 8] >> (bit % 8)) & 1;
  }
  void Set(int32_t r) {
    if (r < 1 || r > records_) return;
    Changed();
    size_t bit = static_cast<size_t>(r - 1);
    bytes_[bit / 8] = static_cast<uint8_t>(bytes_[bit / 8] | (1u << (bit % 8)));
  }
  void Clear(int32_t r) {
    if (r < 1 || r > records_) return;
    Changed();
    size_t bit = static_cast<size_t>(r - 1);
    bytes_[bit / 8] = static_cast<uint8_t>(bytes_[bit / 8] & ~(1u << (bit % 8)));
  }
  void Assign(int32_t r, bool value) { value ? Set(r) : Clear(r); }
  void Fill(bool all);
  // Every bit inverted (the bits beyond the records too).
  void Complement();
  void IntersectWith(const TRecordSet& other);
  void UniteWith(const TRecordSet& other);

  // The next set record after `r` (0 starts at the first), the previous set
  // record before `r` (Records() + 1 starts at the last); 0 when none.
  int32_t Next(int32_t r) const;
  int32_t Prior(int32_t r) const;
  // Set records among 1 ... r (the rank of r when r is set).
  int32_t CountUpTo(int32_t r) const;
  int32_t Count() const { return CountUpTo(records_); }
  // The k-th set record in ascending order (k >= 1); 0 when fewer are set.
  int32_t Select(int32_t k) const;

  const std::vector<uint8_t>& Bytes() const { return bytes_; }

  static constexpr int32_t kBlockRecords = 512;

 private:
  void Changed() { counts_valid_ = false; }
  void CountBlocks() const;

  int32_t records_ = 0;
  std::vector<uint8_t> bytes_ = std::vector<uint8_t>(1, 0);
  // block_counts_[b]: set records among 1 ... b * kBlockRecords. Only whole
  // bytes of records lie before a block, so no count sees the bits beyond
  // the last record that Complement sets.
  mutable std::vector<int32_t> block_counts_;
  mutable bool counts_valid_ = false;
};

}  // namespace cairn
