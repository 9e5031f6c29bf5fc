/*
 * Keeps a set of record numbers as a bitmap, plus a prefix count of set bits for each 512-record
 * block that is rebuilt only when needed. Every mutating method calls Changed, which marks the
 * block counts stale. CountUpTo and Select call CountBlocks, which rebuilds the counts in one pass
 * only when they are stale. Fill(true), the all-set constructor and Complement also set bits
 * beyond the last record, so Next, Prior, CountUpTo and Select each bound or mask those bits out.
 */
#include "engine/filter/record_set.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace cairn {
namespace {

size_t ByteCount(int32_t records) {
  // This is one byte more than the records / 8 whole bytes: 16 records take 3 bytes, 10 records
  // take 2, and 0 records still keep one byte.
  return static_cast<size_t>(records / 8 + 1);
}

constexpr size_t kBlockBytes = TRecordSet::kBlockRecords / 8;

// Set bits among `n` bytes, a word at a time.
int32_t PopCount(const uint8_t* bytes, size_t n) {
  int32_t count = 0;
  size_t i = 0;
  // Whole 8-byte words are counted first, with memcpy avoiding an unaligned read; the 0 to 7
  // leftover bytes are then counted one by one.
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    count += std::popcount(word);
  }
  for (; i < n; ++i)
    count += std::popcount(bytes[i]);
  return count;
}

// The low `bits` bits of a byte.
uint8_t LowBits(uint8_t byte, int bits) {
  return static_cast<uint8_t>(byte & ((1u << bits) - 1));
}

}  // namespace

TRecordSet::TRecordSet(int32_t records, bool all)
    : records_(records), bytes_(ByteCount(records), all ? 0xFF : 0x00) {}

void TRecordSet::Resize(int32_t records) {
  Changed();
  // The bits beyond the last record (Complement sets them) are cleared
  // before they become records.
  if (records > records_ && records_ % 8 != 0) {
    uint8_t& last = bytes_[static_cast<size_t>(records_ / 8)];
    // For example, with records_ at 10, records 9 and 10 sit in bits 0 and 1 of byte 1, so
    // LowBits(last, 2) keeps just those two bits.
    last = LowBits(last, records_ % 8);
  }
  records_ = records;
  bytes_.resize(ByteCount(records), 0);
}

void TRecordSet::Fill(bool all) {
  Changed();
  std::fill(bytes_.begin(), bytes_.end(), all ? 0xFF : 0x00);
}

void TRecordSet::Complement() {
  Changed();
  for (uint8_t& byte : bytes_)
    byte = static_cast<uint8_t>(~byte);
}

void TRecordSet::IntersectWith(const TRecordSet& other) {
  Changed();
  for (size_t i = 0; i < bytes_.size(); ++i) {
    // Bytes that `other` lacks count as clear, so a shorter operand removes the records beyond its
    // end.
    bytes_[i] = i < other.bytes_.size() ? static_cast<uint8_t>(bytes_[i] & other.bytes_[i]) : 0;
  }
}

void TRecordSet::UniteWith(const TRecordSet& other) {
  Changed();
  // Only the bytes both sets hold are united; bytes beyond the end of `other` keep their own bits.
  for (size_t i = 0; i < bytes_.size() && i < other.bytes_.size(); ++i) {
    bytes_[i] = static_cast<uint8_t>(bytes_[i] | other.bytes_[i]);
  }
}

int32_t TRecordSet::Next(int32_t r) const {
  for (int32_t next = std::max(r, 0) + 1; next <= records_;) {
    size_t bit = static_cast<size_t>(next - 1);
    uint8_t byte = static_cast<uint8_t>(bytes_[bit / 8] >> (bit % 8));
    if (byte == 0) {
      next += static_cast<int32_t>(8 - bit % 8);  // the rest of this byte is clear
      continue;
    }
    next += std::countr_zero(byte);
    // A set bit past records_ is not a record. For example, with records_ 10, record 3 set and the
    // bit for record 12 set, Next(3) skips to 9, finds 12 in byte 1 and returns 0.
    return next <= records_ ? next : 0;
  }
  return 0;
}

int32_t TRecordSet::Prior(int32_t r) const {
  // Starting below min(r, records_ + 1) keeps bits beyond the last record out of reach. Each step
  // either finds the highest set bit at or below `prior` in its byte, or drops to the last bit of
  // the previous byte.
  for (int32_t prior = std::min(r, records_ + 1) - 1; prior >= 1;) {
    size_t bit = static_cast<size_t>(prior - 1);
    // The bits of this byte up to and including `prior`.
    auto mask = static_cast<uint8_t>((2u << (bit % 8)) - 1);
    auto byte = static_cast<uint8_t>(bytes_[bit / 8] & mask);
    if (byte == 0) {
      prior -= static_cast<int32_t>(bit % 8 + 1);
      continue;
    }
    // For example, prior 13 is bit 12 in byte 1 with mask 0x1F. With only bit 2 of that byte set,
    // countl_zero is 5 and the result is 8 + 2 + 1 = 11.
    return static_cast<int32_t>(bit / 8 * 8) + (7 - std::countl_zero(byte)) + 1;
  }
  return 0;
}

void TRecordSet::CountBlocks() const {
  if (counts_valid_) return;
  size_t whole_bytes = static_cast<size_t>(records_ / 8);
  // There is one entry per whole block before the partial block, plus the leading zero. For
  // example, 1000 records give 125 whole bytes and 125 / 64 + 1 = 2 entries, where entry 1 counts
  // records 1 to 512.
  block_counts_.assign(whole_bytes / kBlockBytes + 1, 0);
  for (size_t b = 1; b < block_counts_.size(); ++b) {
    block_counts_[b] =
        block_counts_[b - 1] + PopCount(bytes_.data() + (b - 1) * kBlockBytes, kBlockBytes);
  }
  counts_valid_ = true;
}

int32_t TRecordSet::CountUpTo(int32_t r) const {
  r = std::min(r, records_);
  if (r < 1) return 0;
  CountBlocks();
  size_t bits = static_cast<size_t>(r);
  size_t block = bits / TRecordSet::kBlockRecords;
  size_t first_byte = block * kBlockBytes;
  // For r 1000: block is 1 and first_byte is 64, so entry 1 plus bytes 64 to 124 cover records 513
  // to 1000. Since 1000 % 8 is 0, no partial byte is added.
  int32_t count =
      block_counts_[block] + PopCount(bytes_.data() + first_byte, bits / 8 - first_byte);
  if (bits % 8 != 0) count += std::popcount(LowBits(bytes_[bits / 8], static_cast<int>(bits % 8)));
  return count;
}

int32_t TRecordSet::Select(int32_t k) const {
  // Count() has just run CountBlocks, so block_counts_ is current for the search below.
  if (k < 1 || k > Count()) return 0;
  // The last block with fewer than k set records before it holds the k-th.
  auto after = std::lower_bound(block_counts_.begin(), block_counts_.end(), k);
  size_t block = static_cast<size_t>(after - block_counts_.begin()) - 1;
  int32_t remaining = k - block_counts_[block];
  for (size_t i = block * kBlockBytes; i < bytes_.size(); ++i) {
    // Bits beyond the last record do not count.
    int valid = std::min<int32_t>(8, records_ - static_cast<int32_t>(i * 8));
    if (valid <= 0) break;
    uint8_t byte = LowBits(bytes_[i], valid);
    int here = std::popcount(byte);
    if (here < remaining) {
      remaining -= here;
      continue;
    }
    for (int bit = 0;; ++bit) {
      // Here remaining is between 1 and popcount(byte), so this loop stops within the byte's 8
      // bits.
      if ((byte >> bit & 1) != 0 && --remaining == 0) return static_cast<int32_t>(i * 8) + bit + 1;
    }
  }
  return 0;
}

}  // namespace cairn
