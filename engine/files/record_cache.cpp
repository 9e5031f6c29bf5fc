#include "engine/files/record_cache.h"

#include <algorithm>

#include "engine/core/error_codes.h"

namespace cairn {
namespace {

constexpr size_t kCacheBytes = 131070;
constexpr size_t kMaxCachedRecords = 65535;

}  // namespace

TRecordCache::TRecordCache(std::function<void()> write_back, std::function<void(int)> raise)
    : write_back_(std::move(write_back)), raise_(std::move(raise)) {}

void TRecordCache::Configure(int record_size) {
  record_size_ = record_size;
  size_t size = static_cast<size_t>(std::max(record_size, 1));
  limit_ = std::max<size_t>(1, std::min(kCacheBytes / size, kMaxCachedRecords));
}

TRecord* TRecordCache::Find(int32_t n) {
  auto it = map_.find(n);
  if (it == map_.end()) return nullptr;
  mru_.splice(mru_.begin(), mru_, it->second);
  return mru_.front().get();
}

TRecord* TRecordCache::Reclaim() {
  for (auto it = mru_.end(); it != mru_.begin();) {
    --it;
    TRecord* candidate = it->get();
    if (candidate->pins == 0 && !candidate->modified) {
      map_.erase(candidate->number);
      mru_.splice(mru_.begin(), mru_, it);
      return candidate;
    }
  }
  return nullptr;
}

TRecord* TRecordCache::Add(int32_t n) {
  if (TRecord* existing = Find(n)) return existing;
  TRecord* record = nullptr;
  if (map_.size() >= limit_) {
    record = Reclaim();
    if (record == nullptr) {
      write_back_();
      record = Reclaim();
    }
    if (record == nullptr) raise_(kErrRecordBuffersCorrupt);
  } else {
    mru_.push_front(std::make_unique<TRecord>());
    record = mru_.front().get();
  }
  record->bytes.assign(static_cast<size_t>(record_size_), 0);
  record->number = n;
  record->modified = false;
  record->pins = 0;
  map_[n] = mru_.begin();
  return record;
}

void TRecordCache::Remove(int32_t n) {
  auto it = map_.find(n);
  if (it == map_.end()) return;
  mru_.erase(it->second);
  map_.erase(it);
}

void TRecordCache::Clear() {
  mru_.clear();
  map_.clear();
}

void TRecordCache::Trim() {
  while (map_.size() > limit_) {
    TRecord* victim = Reclaim();
    if (victim == nullptr) break;
    map_.erase(victim->number);
    mru_.pop_front();
  }
}

void TRecordCache::Pin(TRecord* record) {
  if (record->pins >= kMaxRecordPins) raise_(kErrRecordBuffersCorrupt);
  ++record->pins;
}

void TRecordCache::Unpin(TRecord* record) {
  if (record->pins > 0) --record->pins;
}

std::vector<TRecord*> TRecordCache::ModifiedRecords() {
  std::vector<TRecord*> modified;
  for (auto& record : mru_) {
    if (record->modified) modified.push_back(record.get());
  }
  std::sort(modified.begin(), modified.end(),
            [](const TRecord* a, const TRecord* b) { return a->number < b->number; });
  return modified;
}

}  // namespace cairn
