// TRecordCache: the data file's most-recently-used list of record buffers,
// at most min(131070 / record size, 65535) of them.
//
// A pinned buffer is never reused for another record; a modified buffer is
// reused only after it has been written back. When the list is full and
// nothing can be reused, the owner is asked to write back, and if still
// nothing is free the cache raises 8962.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/files/mru_cache.h"

namespace cairn {

// One cached record: its bytes, its physical number, whether it differs from
// the file, and how many operations hold it.
struct TRecord {
  std::vector<uint8_t> bytes;
  int32_t number = 0;
  bool modified = false;
  int pins = 0;

  int32_t Key() const { return number; }
  bool IsPinned() const { return pins > 0; }
  bool IsModified() const { return modified; }
  void SetModified(bool value) { modified = value; }
};

inline constexpr int kMaxRecordPins = 64;

class TRecordCache {
 public:
  // `write_back` writes every modified record; `raise` raises an engine error
  // code with the data file's context.
  TRecordCache(std::function<void()> write_back, std::function<void(int)> raise);

  // Sets the record size and the list's limit: min(131070 / size, 65535).
  void Configure(int record_size);
  size_t Count() const { return cache_.Count(); }

  // The cached record `n` (made most recently used), or nullptr.
  TRecord* Find(int32_t n) { return cache_.Find(n); }
  bool Contains(int32_t n) const { return cache_.Contains(n); }
  // A buffer for record `n`, reusing the least recently used reusable buffer
  // when the list is full. Its bytes are zero unless `uninitialised`.
  TRecord* Add(int32_t n, bool uninitialised = false);
  // A buffer for record `n` (not cached yet) with uninitialised bytes, only
  // when one is free or clean: nullptr rather than writing anything back.
  // For records read ahead of their use, which must not push out others'
  // changes.
  TRecord* AddIfRoom(int32_t n);
  size_t Capacity() const { return cache_.Capacity(); }
  void Remove(int32_t n) { cache_.Remove(n); }
  void Clear() { cache_.Clear(); }
  // Trims the list back to its limit (closing).
  void Trim() { cache_.Trim(); }

  void Pin(TRecord* record);
  void Unpin(TRecord* record);

  void MarkModified(TRecord* record) { cache_.MarkModified(record); }
  // Modified records in ascending record number.
  std::vector<TRecord*> ModifiedRecords() const { return cache_.ModifiedItems(); }
  bool AnyModified() const { return cache_.AnyModified(); }
  void MarkAllClean() { cache_.MarkAllClean(); }

 private:
  TRecord* Place(std::unique_ptr<TRecord> record, int32_t n, bool uninitialised);

  std::function<void()> write_back_;
  std::function<void(int)> raise_;
  int record_size_ = 0;
  TMruCache<TRecord> cache_;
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
