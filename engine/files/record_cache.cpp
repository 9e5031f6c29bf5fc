/*
 * Wraps a most-recently-used list of record buffers whose limit follows the record size. Add
 * returns a cached buffer when there is one, and otherwise asks the list for room, then asks the
 * owner to write back before raising; AddIfRoom never writes back.
 */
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
  // A size of 100 gives 1310 buffers; a size of 1, or below 1, hits the 65535 limit.
  size_t size = static_cast<size_t>(std::max(record_size, 1));
  cache_.SetCapacity(std::min(kCacheBytes / size, kMaxCachedRecords));
}

TRecord* TRecordCache::Add(int32_t n, bool uninitialised) {
  if (TRecord* existing = Find(n)) return existing;
  std::unique_ptr<TRecord> record;
  if (!cache_.MakeRoom(&record)) {
    write_back_();
    if (!cache_.MakeRoom(&record)) raise_(kErrRecordBuffersCorrupt);
  }
  return Place(std::move(record), n, uninitialised);
}

TRecord* TRecordCache::AddIfRoom(int32_t n) {
  std::unique_ptr<TRecord> record;
  if (!cache_.MakeRoom(&record)) return nullptr;
  return Place(std::move(record), n, true);
}

TRecord* TRecordCache::Place(std::unique_ptr<TRecord> record, int32_t n, bool uninitialised) {
  // An evicted buffer serves again: no new allocation per record read.
  if (!record) record = std::make_unique<TRecord>();
  if (uninitialised) {
    // resize keeps whatever a reused buffer held, so an uninitialised record may show the bytes of
    // the record it replaced.
    record->bytes.resize(static_cast<size_t>(record_size_));
  } else {
    record->bytes.assign(static_cast<size_t>(record_size_), 0);
  }
  record->number = n;
  record->modified = false;
  record->pins = 0;
  return cache_.Insert(std::move(record));
}

void TRecordCache::Pin(TRecord* record) {
  if (record->pins >= kMaxRecordPins) raise_(kErrRecordBuffersCorrupt);
  ++record->pins;
}

void TRecordCache::Unpin(TRecord* record) {
  // Unpinning a record that holds no pin is ignored.
  if (record->pins > 0) --record->pins;
}

}  // namespace cairn
