// TRecordCache: the data file's most-recently-used list of record buffers.
//
// Invariants: a record number appears at most once; a pinned buffer is never
// reused for another record; a modified buffer is reused only after it has
// been written back. When the list is full and nothing can be reused, the
// owner is asked to write back, and if still nothing is free the cache raises
// 8962.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace cairn {

// One cached record: its bytes, its physical number, whether it differs from
// the file, and how many operations hold it.
struct TRecord {
  std::vector<uint8_t> bytes;
  int32_t number = 0;
  bool modified = false;
  int pins = 0;
};

inline constexpr int kMaxRecordPins = 64;

class TRecordCache {
 public:
  // `write_back` writes every modified record; `raise` raises an engine error
  // code with the data file's context.
  TRecordCache(std::function<void()> write_back, std::function<void(int)> raise);

  // Sets the record size and the list's limit: min(131070 / size, 65535).
  void Configure(int record_size);
  size_t Limit() const { return limit_; }
  size_t Count() const { return map_.size(); }

  // The cached record `n` (made most recently used), or nullptr.
  TRecord* Find(int32_t n);
  // A buffer for record `n`, zero-filled, reusing the least recently used
  // reusable buffer when the list is full.
  TRecord* Add(int32_t n);
  void Remove(int32_t n);
  void Clear();
  // Trims the list back to its limit (closing).
  void Trim();

  void Pin(TRecord* record);
  void Unpin(TRecord* record);

  // Modified records in ascending record number.
  std::vector<TRecord*> ModifiedRecords();

 private:
  using TList = std::list<std::unique_ptr<TRecord>>;
  TRecord* Reclaim();

  std::function<void()> write_back_;
  std::function<void(int)> raise_;
  int record_size_ = 0;
  size_t limit_ = 1;
  TList mru_;  // front = most recently used
  std::unordered_map<int32_t, TList::iterator> map_;
};

// Holds a pin for the lifetime of a scope.
class TRecordPin {
 public:
  TRecordPin(TRecordCache& cache, TRecord* record) : cache_(cache), record_(record) {
    cache_.Pin(record_);
  }
  ~TRecordPin() { cache_.Unpin(record_); }
  TRecordPin(const TRecordPin&) = delete;
  TRecordPin& operator=(const TRecordPin&) = delete;

 private:
  TRecordCache& cache_;
  TRecord* record_;
};

}  // namespace cairn
