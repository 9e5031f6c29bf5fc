#include "engine/filter/record_set.h"

#include <algorithm>
#include <bit>

namespace cairn {
namespace {

size_t ByteCount(int32_t records) {
  return static_cast<size_t>(records / 8 + 1);
}

}  // namespace

TRecordSet::TRecordSet(int32_t records, bool all)
    : records_(records), bytes_(ByteCount(records), all ? 0xFF : 0x00) {}

void TRecordSet::Resize(int32_t records) {
  records_ = records;
  bytes_.resize(ByteCount(records), 0);
}

bool TRecordSet::Test(int32_t r) const {
  if (r < 1 || r > records_) return false;
  size_t bit = static_cast<size_t>(r - 1);
  return (bytes_[bit / 8] >> (bit % 8)) & 1;
}

void TRecordSet::Set(int32_t r) {
  if (r < 1 || r > records_) return;
  size_t bit = static_cast<size_t>(r - 1);
  bytes_[bit / 8] = static_cast<uint8_t>(bytes_[bit / 8] | (1u << (bit % 8)));
}

void TRecordSet::Clear(int32_t r) {
  if (r < 1 || r > records_) return;
  size_t bit = static_cast<size_t>(r - 1);
  bytes_[bit / 8] = static_cast<uint8_t>(bytes_[bit / 8] & ~(1u << (bit % 8)));
}

void TRecordSet::Fill(bool all) {
  std::fill(bytes_.begin(), bytes_.end(), all ? 0xFF : 0x00);
}

void TRecordSet::Complement() {
  for (uint8_t& byte : bytes_)
    byte = static_cast<uint8_t>(~byte);
}

void TRecordSet::IntersectWith(const TRecordSet& other) {
  for (size_t i = 0; i < bytes_.size(); ++i) {
    bytes_[i] = i < other.bytes_.size() ? static_cast<uint8_t>(bytes_[i] & other.bytes_[i]) : 0;
  }
}

void TRecordSet::UniteWith(const TRecordSet& other) {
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
    return next <= records_ ? next : 0;
  }
  return 0;
}

int32_t TRecordSet::Prior(int32_t r) const {
  for (int32_t prior = std::min(r, records_ + 1) - 1; prior >= 1;) {
    size_t bit = static_cast<size_t>(prior - 1);
    // The bits of this byte up to and including `prior`.
    auto mask = static_cast<uint8_t>((2u << (bit % 8)) - 1);
    auto byte = static_cast<uint8_t>(bytes_[bit / 8] & mask);
    if (byte == 0) {
      prior -= static_cast<int32_t>(bit % 8 + 1);
      continue;
    }
    return static_cast<int32_t>(bit / 8 * 8) + (7 - std::countl_zero(byte)) + 1;
  }
  return 0;
}

int32_t TRecordSet::CountUpTo(int32_t r) const {
  r = std::min(r, records_);
  if (r < 1) return 0;
  size_t bits = static_cast<size_t>(r);
  int32_t count = 0;
  for (size_t i = 0; i < bits / 8; ++i)
    count += std::popcount(bytes_[i]);
  if (bits % 8 != 0) {
    count += std::popcount(static_cast<uint8_t>(bytes_[bits / 8] & ((1u << (bits % 8)) - 1)));
  }
  return count;
}

}  // namespace cairn
