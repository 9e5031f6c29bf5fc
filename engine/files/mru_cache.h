// TMruCache: file pieces (records, BLOB blocks) held in memory in
// most-recently-used order, keyed by their number or offset in the file.
//
// Invariants: a key appears at most once; an item that is pinned or modified
// is never evicted (a modified item holds the only copy of its bytes until it
// is written back); every modified item is in the list that ModifiedItems
// returns, so write-back costs the number of modified items, not the size of
// the cache. The cache does no I/O: when MakeRoom finds nothing to evict, its
// owner writes the modified items back and asks again.
//
// Every read of a cached record or BLOB block looks here, so the bookkeeping
// lives in flat arrays: the items sit in slots, the recency order is a
// doubly linked list of slot numbers, and the keys are found through an
// open-addressing table of (key, slot) pairs with linear probing. A lookup
// reads the table alone; using an item relinks two slots; an eviction frees
// a slot for the next item, so a full cache replaces items without
// allocating anything but the item itself.
//
// TItem provides: int32_t Key() const; bool IsPinned() const;
// bool IsModified() const; void SetModified(bool).
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

namespace cairn {

template <typename TItem>
class TMruCache {
 public:
  // The key table grows with the items held, not with the capacity: a cache
  // of small records may hold tens of thousands, and most tables never fill it.
  void SetCapacity(size_t capacity) { capacity_ = std::max<size_t>(capacity, 1); }
  size_t Capacity() const { return capacity_; }
  size_t Count() const { return count_; }
  bool Contains(int32_t key) const { return SlotOf(key) != kNone; }

  // The cached item `key`, made the most recently used, or nullptr.
  TItem* Find(int32_t key) {
    int32_t slot = SlotOf(key);
    if (slot == kNone) return nullptr;
    if (slot != head_) {
      Unlink(slot);
      LinkFirst(slot);
    }
    return items_[Index(slot)].get();
  }

  // Whether one more item fits. When the cache is full, the least recently
  // used item that is neither pinned nor modified is evicted; `evicted`, when
  // given, receives it so that its memory can serve again.
  bool MakeRoom(std::unique_ptr<TItem>* evicted = nullptr) {
    if (count_ < capacity_) return true;
    for (int32_t slot = tail_; slot != kNone; slot = prev_[Index(slot)]) {
      TItem* item = items_[Index(slot)].get();
      if (!item->IsPinned() && !item->IsModified()) {
        std::unique_ptr<TItem> released = Release(slot);
        if (evicted != nullptr) *evicted = std::move(released);
        return true;
      }
    }
    return false;
  }

  // Adds an item whose key is not cached yet, as the most recently used.
  TItem* Insert(std::unique_ptr<TItem> item) {
    TItem* added = item.get();
    int32_t slot;
    if (free_.empty()) {
      slot = static_cast<int32_t>(items_.size());
      items_.push_back(nullptr);
      prev_.push_back(kNone);
      next_.push_back(kNone);
    } else {
      slot = free_.back();
      free_.pop_back();
    }
    items_[Index(slot)] = std::move(item);
    LinkFirst(slot);
    ++count_;
    if (table_.size() < TableSizeFor(count_)) Rehash(TableSizeFor(count_));
    Hash(added->Key(), slot);
    if (added->IsModified()) modified_.push_back(added);
    return added;
  }

  void Remove(int32_t key) {
    int32_t slot = SlotOf(key);
    if (slot == kNone) return;
    Forget(items_[Index(slot)].get());
    Release(slot);
  }

  void Clear() {
    modified_.clear();
    items_.clear();
    prev_.clear();
    next_.clear();
    free_.clear();
    std::fill(table_.begin(), table_.end(), TEntry{});
    head_ = tail_ = kNone;
    count_ = 0;
  }

  // Evicts unpinned clean items, least recently used first, until the cache
  // is within its capacity (or nothing more can go).
  void Trim() {
    while (count_ > capacity_ && MakeRoomBeyondCapacity()) {
    }
  }

  void MarkModified(TItem* item) {
    if (!item->IsModified()) {
      item->SetModified(true);
      modified_.push_back(item);
    }
  }

  bool AnyModified() const { return !modified_.empty(); }

  // The modified items in ascending key order.
  std::vector<TItem*> ModifiedItems() const {
    std::vector<TItem*> sorted = modified_;
    std::sort(sorted.begin(), sorted.end(),
              [](const TItem* a, const TItem* b) { return a->Key() < b->Key(); });
    return sorted;
  }

  // After the modified items reached the file: they are clean again.
  void MarkAllClean() {
    for (TItem* item : modified_)
      item->SetModified(false);
    modified_.clear();
  }

 private:
  static constexpr int32_t kNone = -1;

  // One place of the key table; slot kNone marks it empty.
  struct TEntry {
    int32_t key = 0;
    int32_t slot = kNone;
  };

  static size_t Index(int32_t slot) { return static_cast<size_t>(slot); }

  // At most half full, so that probes stay short.
  static size_t TableSizeFor(size_t count) {
    size_t size = 16;
    while (size < 2 * count)
      size *= 2;
    return size;
  }

  size_t Home(int32_t key) const {
    // Fibonacci hashing: record numbers and block offsets are spread evenly
    // even when they are all multiples of the block size.
    return static_cast<size_t>(
        (static_cast<uint64_t>(static_cast<uint32_t>(key)) * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  int32_t SlotOf(int32_t key) const {
    if (table_.empty()) return kNone;
    const size_t mask = table_.size() - 1;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
      const TEntry& entry = table_[i];
      if (entry.slot == kNone) return kNone;
      if (entry.key == key) return entry.slot;
    }
  }

  void Hash(int32_t key, int32_t slot) {
    const size_t mask = table_.size() - 1;
    size_t i = Home(key);
    while (table_[i].slot != kNone)
      i = (i + 1) & mask;
    table_[i] = TEntry{key, slot};
  }

  // Removes `key` and closes the gap by moving back the entries after it
  // that may live there, so that no probe ever stops early at a hole.
  void Unhash(int32_t key) {
    const size_t mask = table_.size() - 1;
    size_t hole = Home(key);
    while (table_[hole].key != key) {
      if (table_[hole].slot == kNone) return;
      hole = (hole + 1) & mask;
    }
    for (size_t i = (hole + 1) & mask; table_[i].slot != kNone; i = (i + 1) & mask) {
      size_t home = Home(table_[i].key);
      if (((i - home) & mask) >= ((i - hole) & mask)) {
        table_[hole] = table_[i];
        hole = i;
      }
    }
    table_[hole] = TEntry{};
  }

  void Rehash(size_t size) {
    std::vector<TEntry> old = std::move(table_);
    table_.assign(size, TEntry{});
    shift_ = 64 - std::countr_zero(size);
    for (const TEntry& entry : old) {
      if (entry.slot != kNone) Hash(entry.key, entry.slot);
    }
  }

  // Takes the item out of `slot`, which becomes free for the next one.
  std::unique_ptr<TItem> Release(int32_t slot) {
    std::unique_ptr<TItem> item = std::move(items_[Index(slot)]);
    Unhash(item->Key());
    Unlink(slot);
    free_.push_back(slot);
    --count_;
    return item;
  }

  void Unlink(int32_t slot) {
    int32_t before = prev_[Index(slot)];
    int32_t after = next_[Index(slot)];
    if (before == kNone) {
      head_ = after;
    } else {
      next_[Index(before)] = after;
    }
    if (after == kNone) {
      tail_ = before;
    } else {
      prev_[Index(after)] = before;
    }
  }

  void LinkFirst(int32_t slot) {
    prev_[Index(slot)] = kNone;
    next_[Index(slot)] = head_;
    if (head_ == kNone) {
      tail_ = slot;
    } else {
      prev_[Index(head_)] = slot;
    }
    head_ = slot;
  }

  bool MakeRoomBeyondCapacity() {
    size_t capacity = capacity_;
    capacity_ = count_;
    bool evicted = MakeRoom();
    capacity_ = capacity;
    return evicted;
  }

  void Forget(TItem* item) {
    auto it = std::find(modified_.begin(), modified_.end(), item);
    if (it != modified_.end()) modified_.erase(it);
  }

  size_t capacity_ = 1;
  size_t count_ = 0;
  std::vector<std::unique_ptr<TItem>> items_;  // by slot; empty slots are in free_
  std::vector<int32_t> prev_;                  // by slot: the slot used just more recently
  std::vector<int32_t> next_;                  // by slot: the slot used just less recently
  std::vector<int32_t> free_;
  int32_t head_ = kNone;  // most recently used
  int32_t tail_ = kNone;  // least recently used
  std::vector<TEntry> table_;
  int shift_ = 60;  // 64 - log2(table_.size())
  std::vector<TItem*> modified_;
};

}  // namespace cairn
