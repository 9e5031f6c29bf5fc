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
// TItem provides: int32_t Key() const; bool IsPinned() const;
// bool IsModified() const; void SetModified(bool).
#pragma once

#include <algorithm>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

namespace cairn {

template <typename TItem>
class TMruCache {
 public:
  void SetCapacity(size_t capacity) { capacity_ = std::max<size_t>(capacity, 1); }
  size_t Capacity() const { return capacity_; }
  size_t Count() const { return index_.size(); }
  bool Contains(int32_t key) const { return index_.count(key) > 0; }

  // The cached item `key`, made the most recently used, or nullptr.
  TItem* Find(int32_t key) {
    auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    items_.splice(items_.begin(), items_, found->second);
    return found->second->get();
  }

  // Whether one more item fits. When the cache is full, the least recently
  // used item that is neither pinned nor modified is evicted; `evicted`, when
  // given, receives it so that its memory can serve again.
  bool MakeRoom(std::unique_ptr<TItem>* evicted = nullptr) {
    if (index_.size() < capacity_) return true;
    for (auto it = items_.end(); it != items_.begin();) {
      --it;
      if (!(*it)->IsPinned() && !(*it)->IsModified()) {
        index_.erase((*it)->Key());
        if (evicted != nullptr) *evicted = std::move(*it);
        items_.erase(it);
        return true;
      }
    }
    return false;
  }

  // Adds an item whose key is not cached yet, as the most recently used.
  TItem* Insert(std::unique_ptr<TItem> item) {
    TItem* added = item.get();
    items_.push_front(std::move(item));
    index_[added->Key()] = items_.begin();
    if (added->IsModified()) modified_.push_back(added);
    return added;
  }

  void Remove(int32_t key) {
    auto found = index_.find(key);
    if (found == index_.end()) return;
    Forget(found->second->get());
    items_.erase(found->second);
    index_.erase(found);
  }

  void Clear() {
    modified_.clear();
    index_.clear();
    items_.clear();
  }

  // Evicts unpinned clean items, least recently used first, until the cache
  // is within its capacity (or nothing more can go).
  void Trim() {
    while (index_.size() > capacity_ && MakeRoomBeyondCapacity()) {
    }
  }

  void MarkModified(TItem* item) {
    if (!item->IsModified()) {
      item->SetModified(true);
      modified_.push_back(item);
    }
  }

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

  void MarkClean(TItem* item) {
    if (item->IsModified()) {
      item->SetModified(false);
      Forget(item);
    }
  }

 private:
  using TList = std::list<std::unique_ptr<TItem>>;

  bool MakeRoomBeyondCapacity() {
    size_t capacity = capacity_;
    capacity_ = index_.size();
    bool evicted = MakeRoom();
    capacity_ = capacity;
    return evicted;
  }

  void Forget(TItem* item) {
    auto it = std::find(modified_.begin(), modified_.end(), item);
    if (it != modified_.end()) modified_.erase(it);
  }

  size_t capacity_ = 1;
  TList items_;  // most recently used first
  std::unordered_map<int32_t, typename TList::iterator> index_;
  std::vector<TItem*> modified_;
};

}  // namespace cairn
